/*
 * Checks how the file finder turns a name into a path and its contents, against a small real tree
 * of folders rebuilt on disk for each test. Several folders hold a file of the same name whose
 * text tells where it lies, so the text read back shows which folder won. The finder is one shared
 * instance: the fixture copies it before pointing it at the tree and puts the copy back
 * afterwards. Reads give an optional, so a missing file fails a comparison instead of crashing the
 * test.
 */
#include "engine/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineTest.h"

namespace fs = std::filesystem;
using engine::Files;

namespace {

// Makes the parent folders first, since an output stream creates a file but not its folders. A
// file already there is replaced.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

class FilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's tree;
        // the removal below clears what an earlier run with the same id may have left.
        dir_ = fs::path(REDHOOD_TEST_TMP) / ("io-files-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        root_ = dir_ / "assets";
        writeFile(root_ / "shared.txt", "root");
        writeFile(root_ / "only-root.txt", "root only");
        writeFile(root_ / "bat" / "shared.txt", "bat");
        writeFile(root_ / "bat" / "bat.plist", "sheet");
        writeFile(root_ / "fox" / "shared.txt", "fox");
        writeFile(root_ / "fox" / "fox.plist", "sheet");
        writeFile(dir_ / "elsewhere" / "outside.txt", "outside");
        // A folder named like a picture, to show that a name must lead to a file and not merely to
        // something that exists.
        fs::create_directories(root_ / "bat" / "adir.png");
        // Copied before the asset root changes, so that TearDown puts back the untouched state.
        saved_ = Files::instance();
        Files::instance().setAssetRoot(root_.string());
    }
    void TearDown() override {
        Files::instance() = saved_;
        fs::remove_all(dir_);
        EngineTest::TearDown();
    }

    fs::path dir_, root_;
    Files saved_;
};

TEST_F(FilesTest, SearchFoldersInOrderThenTheRoot) {
    Files& files = Files::instance();
    files.setSearchPaths({"bat", "fox"});
    EXPECT_EQ(files.readText("shared.txt"), "bat");
    // Only fox holds this one, so the search has to go on past bat.
    EXPECT_EQ(files.readText("fox.plist"), "sheet");
    EXPECT_EQ(files.readText("only-root.txt"), "root only");
    EXPECT_EQ(files.readText("bat/bat.plist"), "sheet");  // a name with a folder, from the root

    files.setSearchPaths({"fox", "bat"});
    EXPECT_EQ(files.readText("shared.txt"), "fox");
    files.setSearchPaths({});
    EXPECT_EQ(files.readText("shared.txt"), "root");

    // An absolute search folder is used as it is.
    files.setSearchPaths({(dir_ / "elsewhere").string()});
    EXPECT_EQ(files.readText("outside.txt"), "outside");
    EXPECT_EQ(fs::path(files.fullPath("outside.txt")), dir_ / "elsewhere" / "outside.txt");
}

// Lookups are remembered, but never past the file they found.
TEST_F(FilesTest, AFileThatHasGoneIsLookedUpAgain) {
    Files& files = Files::instance();
    files.setSearchPaths({"bat", "fox"});
    EXPECT_EQ(files.readText("shared.txt"), "bat");
    fs::remove(root_ / "bat" / "shared.txt");
    // The path remembered from the first read is gone, so the search runs again and reaches the
    // next folder.
    EXPECT_EQ(files.readText("shared.txt"), "fox");
    fs::remove(root_ / "fox" / "shared.txt");
    fs::remove(root_ / "shared.txt");
    EXPECT_EQ(files.fullPath("shared.txt"), "");
    // The failed lookup just above must not be remembered either, or the file would stay missing.
    writeFile(root_ / "shared.txt", "back");
    EXPECT_EQ(files.readText("shared.txt"), "back");
    // A new asset root is searched afresh.
    writeFile(dir_ / "other" / "shared.txt", "other");
    files.setAssetRoot((dir_ / "other").string());
    EXPECT_EQ(files.readText("shared.txt"), "other");
}

// Search folders are listed when first searched, not probed with a stat for every name: a
// file added to one later is seen once the folders are set again; names with a folder of
// their own are found inside a search folder; the asset root is always looked in afresh.
TEST_F(FilesTest, SearchFoldersAreListedOnceUntilTheFoldersAreSetAgain) {
    Files& files = Files::instance();
    writeFile(root_ / "fox" / "sub" / "inner.txt", "inner");
    files.setSearchPaths({"bat", "fox"});
    EXPECT_EQ(files.readText("fox.plist"), "sheet");
    EXPECT_EQ(files.readText("sub/inner.txt"), "inner");
    writeFile(root_ / "bat" / "late.txt", "late");
    writeFile(root_ / "fox" / "sub" / "later.txt", "later");
    // Looking for fox.plist went through bat first and listed it, before late.txt was written
    // there.
    EXPECT_EQ(files.fullPath("late.txt"), "");
    EXPECT_EQ(files.readText("sub/later.txt"), "later");  // the folder's own listing is not kept
    writeFile(root_ / "root-late.txt", "root");
    EXPECT_EQ(files.readText("root-late.txt"), "root");
    // The same folders in the same order still count as set again, which drops the old listings.
    files.setSearchPaths({"bat", "fox"});
    EXPECT_EQ(files.readText("late.txt"), "late");
}

TEST_F(FilesTest, AbsoluteNamesAreTakenAsTheyAre) {
    Files& files = Files::instance();
    files.setSearchPaths({"bat"});
    const std::string outside = (dir_ / "elsewhere" / "outside.txt").string();
    EXPECT_EQ(files.fullPath(outside), outside);
    EXPECT_EQ(files.readText(outside), "outside");
    EXPECT_EQ(files.fullPath((dir_ / "nope.txt").string()), "");
}

TEST_F(FilesTest, AResolvedPathNamesTheSameFileWhenHandedBackIn) {
    Files& files = Files::instance();
    // A relative root, so that the absolute path expected below has to come from the finder
    // itself.
    files.setAssetRoot(fs::relative(root_, fs::current_path()).string());
    files.setSearchPaths({"bat"});
    const std::string path = files.fullPath("shared.txt");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::path(path).is_absolute());
    EXPECT_EQ(files.fullPath(path), path);
    EXPECT_EQ(files.readText(path), "bat");
    // With fox searched instead, a lookup by bare name would give "fox"; the full path still gives
    // "bat".
    files.setSearchPaths({"fox"});
    EXPECT_EQ(files.readText(path), "bat");
}

TEST_F(FilesTest, MissingFilesGiveNothingAndNeverThrow) {
    Files& files = Files::instance();
    files.setSearchPaths({"bat", "no-such-folder"});
    // In turn: no such file, an empty name, a folder inside a search folder, a folder under the
    // root, a climb out of the root, and a climb that stays inside it.
    for (const std::string name : {"missing.png", "", "adir.png", "bat", "../../x", "bat/../missing"}) {
        EXPECT_EQ(files.fullPath(name), "") << name;
        EXPECT_FALSE(files.exists(name)) << name;
        EXPECT_FALSE(files.readText(name).has_value()) << name;
        EXPECT_FALSE(files.readBytes(name).has_value()) << name;
    }
    files.setAssetRoot((dir_ / "no-such-root").string());
    EXPECT_FALSE(files.readText("shared.txt").has_value());
}

TEST_F(FilesTest, BytesComeBackExactly) {
    // The length is given because the bytes hold zeros: without it the string would end after 8 of
    // the 11.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    writeFile(root_ / "raw.bin", bytes);
    writeFile(root_ / "empty.txt", "");
    const auto read = Files::instance().readBytes("raw.bin");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
    EXPECT_EQ(Files::instance().readText("raw.bin"), bytes);
    // An empty file gives an empty text, unlike a missing one, which gives no value.
    EXPECT_EQ(Files::instance().readText("empty.txt"), "");
}

}  // namespace
