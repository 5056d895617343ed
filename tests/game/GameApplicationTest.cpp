// Start-up on the null backends over a small asset root of our own: the view, the search
// folders, every sheet's frames, the sounds, the saved data and the first scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "GameTest.h"
#include "app/GameApplication.h"
#include "app/GameData.h"
#include "app/NativeEntry.h"
#include "platform/Platform.h"
#include "services/LanterraAudioPlayer.h"

namespace {

namespace fs = std::filesystem;

// A 1 x 1 PNG: the null renderer only reads its size.
const unsigned char kPixel[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00, 0x00, 0xb5, 0x1c, 0x0c, 0x02, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00,
    0x02, 0x30, 0x81, 0xd0, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The sheets and the folder each lives in ("" is the asset root).
const std::vector<std::pair<std::string, std::string>> kSheets = {
    {"fox", "fox"},         {"bird", "bird"},         {"bat", "bat"},
    {"item", "item"},       {"number", "number"},     {"scorenumber", ""},
    {"redhood", "redhood"}, {"sister", "sister"},     {"tapstatus", "tapstatus"},
    {"wolf", "wolf"},       {"bulleyes", "bulleyes"}, {"countdown", "countdown"},
};

// Writes a 1 x 1 picture and a format 2 plist with a single frame named after the sheet: "fox"
// gives fox.png, fox.plist and the frame fox_1.png. The streams are temporaries, so each file is
// closed when its statement ends.
void writeSheet(const fs::path& dir, const std::string& sheet) {
    fs::create_directories(dir);
    std::ofstream(dir / (sheet + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(kPixel), sizeof kPixel);
    std::ofstream(dir / (sheet + ".plist"))
        << "<plist version=\"1.0\"><dict><key>frames</key><dict><key>" << sheet
        << "_1.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string><key>offset</key><string>{0,0}</"
           "string>"
           "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{1,1}}</string>"
           "<key>sourceSize</key><string>{1,1}</string></dict></dict><key>metadata</key><dict><key>format</"
           "key>"
           "<integer>2</integer><key>textureFileName</key><string>"
        << sheet << ".png</string><key>size</key><string>{1,1}</string></dict></dict></plist>";
}

// Builds an asset root and a data folder on disk, then points the runtime, the file service and
// the platform at them before a test launches the application. TearDown undoes this, since those
// are process-wide objects that outlive the fixture.
class GameApplicationTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The test's name is part of the path, so the tests do not share files.
        root_ = fs::path(REDHOOD_TEST_TMP) / "app-startup" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A settings.db left by an earlier run would otherwise be restored at start-up.
        fs::remove_all(root_);
        for (const auto& [sheet, folder] : kSheets) writeSheet(root_ / "assets" / folder, sheet);
        fs::create_directories(root_ / "data");
        auto& runtime = engine::Runtime::instance();
        runtime.setRenderer(&renderer_);
        runtime.setAudio(&audio_);
        engine::Files::instance().setAssetRoot((root_ / "assets").string());
        engine::Files::instance().setWritablePath((root_ / "data").string());
        Platform::installLocal((root_ / "data").string());
        // Set to a value other than the saved 0, so the restore test can tell a loaded heart from
        // an untouched one.
        GameData::Heart = 1;
    }
    void TearDown() override {
        auto& runtime = engine::Runtime::instance();
        // The runtime was given plain pointers to members of this fixture, so they must be cleared
        // before the fixture is destroyed.
        runtime.setRenderer(nullptr);
        runtime.setAudio(nullptr);
        // The shared settings store is closed so it no longer holds this test's settings.db.
        engine::Settings::instance().close();
        Platform::reset();
        GameTest::TearDown();
    }

    fs::path root_;
    engine::NullRenderer renderer_;
    engine::NullAudio audio_;
};

TEST_F(GameApplicationTest, StartUpSetsTheViewLoadsEverySheetAndRunsTheMenu) {
    GameApplication app;
    // Called before the launch, because the attributes describe the context the view is to be
    // created with.
    app.initContextAttributes();
    const engine::ContextAttributes attributes = engine::View::contextAttributes();
    EXPECT_EQ(std::vector<int>({attributes.red, attributes.green, attributes.blue, attributes.alpha,
                                attributes.depth, attributes.stencil}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));

    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto& runtime = engine::Runtime::instance();
    ASSERT_NE(runtime.view(), nullptr);
    EXPECT_EQ(runtime.view()->name(), "Lanterra");
    EXPECT_EQ(runtime.view()->getDesignResolution().width, 750.0f);
    EXPECT_EQ(runtime.view()->getDesignResolution().height, 1134.0f);
    EXPECT_DOUBLE_EQ(runtime.frameInterval(), 1.0 / 60.0);
    const std::vector<std::string> folders = {"bat",    "bird",     "fox",      "item",
                                              "number", "redhood",  "sister",   "tapstatus",
                                              "wolf",   "bulleyes", "countdown"};
    // The comparison includes the order. The asset root is not in the list, although the
    // scorenumber sheet lies directly in it and must still be found.
    EXPECT_EQ(engine::Files::instance().searchPaths(), folders);
    for (const auto& [sheet, folder] : kSheets)
        EXPECT_TRUE(engine::SpriteFrameCache::instance().hasSpriteFrame(sheet + "_1.png")) << sheet;

    ASSERT_NE(runtime.runningScene(), nullptr);
    EXPECT_NE(runtime.runningScene()->getChildByName("GameMenu_NAME"), nullptr);
    std::size_t preloads = 0;
    // The condition counts as 0 or 1 for each recorded call, so preloaded effects and music go
    // into one total.
    for (const auto& call : audio_.calls())
        preloads += call.kind == engine::AudioCall::Kind::PreloadEffect ||
                    call.kind == engine::AudioCall::Kind::PreloadMusic;
    EXPECT_EQ(preloads, 8u);
    EXPECT_TRUE(fs::exists(root_ / "data" / "settings.db"));
}

TEST_F(GameApplicationTest, StartUpRestoresTheSavedDataAndKeepsAnExistingView) {
    {
        // A separate store that goes out of scope before the application starts, so the values
        // must come back from the file and not from memory.
        engine::Settings store;
        store.open((root_ / "data" / "settings.db").string());
        store.setInt("HEART", 0);
        store.setBool("TURN OFF MUSIC", true);
    }
    auto& runtime = engine::Runtime::instance();
    // With a view already set, start-up must keep it instead of creating the one named "Lanterra".
    runtime.setView(engine::View::create("Host window"));
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(runtime.view()->name(), "Host window");
    EXPECT_EQ(GameData::Heart, 0);
    EXPECT_TRUE(GameData::turnOffMusic);
    // The flag is static, so it is put back for the tests that run later in the same process.
    GameData::turnOffMusic = false;
}

TEST(NativeEntryTest, LogsUnderMainAndMakesTheOneApplication) {
    const std::uint64_t from = engine::Log::nextIndex();
    GameApplication& first = nativeEntry(nullptr);
    GameApplication& again = nativeEntry(nullptr);
    // The addresses are compared, so an equal but second application would fail.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(engine::Application::instance(), &first);
    // Only lines logged since the index taken at the start are read, so lines[0] comes from the
    // first nativeEntry call.
    const auto lines = engine::Log::since(from);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(lines[0].priority, engine::LogPriority::Debug);
    EXPECT_NE(lines[0].text.find("nativeEntry"), std::string::npos);
}

}  // namespace
