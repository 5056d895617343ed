// The engine's process reset: every piece of process-wide state left changed by a session
// comes back as it was when the process started.

#include "engine/ProcessState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/Engine.h"
#include "engine/NullBackends.h"

using namespace engine;

namespace {

using ProcessStateTest = EngineTest;

// Notes the start-up values, changes each kind of state the way a session would, calls
// resetProcessState() once and then compares. A new piece of process-wide state needs both a
// change before the reset and a check after it.
TEST_F(ProcessStateTest, EverythingASessionChangedComesBackAsAtStartUp) {
    // What a fresh process has (the base has just reset it).
    const std::uint64_t startSeed = Random::currentSeed();
    // The first number drawn stands for the position in the random sequence, which the seed alone
    // does not show. Random::reset() then rewinds, so this draw leaves no trace.
    const int firstDraw = Random::integer(0, 1 << 30);
    Random::reset();

    // A session that changes all of it.
    static NullRenderer renderer;
    // Static, because the runtime is given plain pointers to these objects and they must not end
    // with the test body.
    static NullAudio audio;
    static NullHost host;
    Runtime& runtime = Runtime::instance();
    runtime.setRenderer(&renderer);
    runtime.setAudio(&audio);
    runtime.setHost(&host);
    View::create("Session")->setDesignResolution(100, 200);
    View::setContextAttributes(ContextAttributes{1, 2, 3, 4, 5, 6});
    runtime.setFrameInterval(0.5);
    runtime.setDrawEnabled(false);
    runtime.stopLoop();
    int observed = 0;
    // The lambda refers to a local variable, so it must not stay registered after the test
    // returns; the reset is what removes it.
    runtime.setInputObserver([&observed](const QueuedInput&) { ++observed; });
    Scene* scene = Scene::create();
    runtime.runWithScene(scene);
    auto* listener = TouchAllAtOnceListener::create();
    runtime.events().addListenerWithFixedPriority(listener, 1);
    runtime.startLoop();
    // A frame is stepped first, so that the zero frame count and total time expected below are
    // asked of a runtime that has already run.
    runtime.stepFrame();

    const std::filesystem::path dir =
        std::filesystem::path(REDHOOD_TEST_TMP) / ("process-state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Files::instance().setAssetRoot(dir.string());
    Files::instance().setSearchPaths({"a", "b"});
    Files::instance().setWritablePath(dir.string());
    Settings::instance().open((dir / "settings.db").string());
    Settings::instance().setInt("KEPT", 7);
    Log::setEcho(false);
    Log::write(LogPriority::Info, "session", "a line");
    const std::uint64_t nextLine = Log::nextIndex();
    Random::seed(99);
    ParticleSystem::create("absent.plist");  // reported once, then remembered

    resetProcessState();

    EXPECT_EQ(runtime.renderer(), nullptr);
    EXPECT_EQ(runtime.view(), nullptr);
    // The session's view asked for 100 x 200; with no view left, the design size is back at 750 x
    // 1134.
    EXPECT_EQ(runtime.getDesignSize().width, 750);
    EXPECT_EQ(runtime.getDesignSize().height, 1134);
    EXPECT_EQ(View::contextAttributes().depth, ContextAttributes{}.depth);
    EXPECT_EQ(runtime.frameInterval(), 1.0 / 60.0);
    EXPECT_TRUE(runtime.isDrawEnabled());
    EXPECT_TRUE(runtime.isLoopRunning());
    EXPECT_EQ(runtime.frameCount(), 0u);
    EXPECT_EQ(runtime.totalTime(), 0.0);
    EXPECT_EQ(runtime.runningScene(), nullptr);
    EXPECT_EQ(runtime.events().listenerCount(), 0u);
    // Whether an observer is still set is tested by its effect: a touch is queued and a frame
    // stepped, and the count has to stay at 0.
    runtime.queueTouch(TouchPhase::Began, 0, Vec2(1, 1));
    runtime.stepFrame();
    EXPECT_EQ(observed, 0);

    EXPECT_EQ(Files::instance().assetRoot(), ".");
    EXPECT_TRUE(Files::instance().searchPaths().empty());
    EXPECT_EQ(Files::instance().writablePath(), ".");
    EXPECT_TRUE(Settings::instance().isMemoryOnly());
    // KEPT was written while a database file was open. After the reset the settings live in memory
    // only, so the key must not show through from that file.
    EXPECT_FALSE(Settings::instance().hasKey("KEPT"));
    // The old lines are gone although numbering goes on, so an index taken before a reset cannot
    // point at an unrelated newer line.
    EXPECT_TRUE(Log::since(0).empty());
    EXPECT_GE(Log::nextIndex(), nextLine);  // line numbers keep counting
    EXPECT_EQ(Random::currentSeed(), startSeed);
    // Equal seeds would not be enough: the same first draw shows that the generator is back at the
    // start of its sequence.
    EXPECT_EQ(Random::integer(0, 1 << 30), firstDraw);

    // The particle problem is told again in the new session.
    Log::setEcho(false);
    const std::uint64_t from = Log::nextIndex();
    ParticleSystem::create("absent.plist");
    EXPECT_EQ(Log::since(from).size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
