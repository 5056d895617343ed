/*
 * Exercises the in-memory log: every line written takes the next index, and a test notes
 * Log::nextIndex() before writing, then reads its own lines back with Log::since(). The log is
 * static and outlives each test, so indices are compared with that starting point, not with zero.
 * The fixture silences the echo to stderr and turns it on again afterwards; the echo test switches
 * it on for itself.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "EngineTest.h"

using engine::Log;
using engine::LogPriority;

namespace {

class LogTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::setEcho(false);
    }
    void TearDown() override {
        Log::setEcho(true);
        EngineTest::TearDown();
    }
};

TEST_F(LogTest, SinceReturnsLinesFromAnIndexWithPriorityTagAndFormattedText) {
    const auto first = Log::nextIndex();
    Log::debug("Game", "Delete %s", "HUD");
    Log::warn("Store", "kept %d values", 3);
    Log::error("Net", "%s", "");
    // write takes finished text, so a percent sign in it is not read as a format.
    Log::write(LogPriority::Info, "T", "plain %d stays literal");

    const auto lines = Log::since(first);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].index, first);
    EXPECT_EQ(lines[0].priority, LogPriority::Debug);
    EXPECT_EQ(lines[0].tag, "Game");
    EXPECT_EQ(lines[0].text, "Delete HUD");
    EXPECT_EQ(lines[1].priority, LogPriority::Warn);
    EXPECT_EQ(lines[1].text, "kept 3 values");
    EXPECT_EQ(lines[2].priority, LogPriority::Error);
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].text, "plain %d stays literal");
    // The index given is included: of four lines, first + 3 leaves the last.
    EXPECT_EQ(Log::since(first + 3).size(), 1u);
    EXPECT_TRUE(Log::since(Log::nextIndex()).empty());
}

TEST_F(LogTest, BufferIsBoundedKeepsTheNewestAndIndicesKeepRunning) {
    const auto first = Log::nextIndex();
    constexpr int kWritten = 25000;
    for (int i = 0; i < kWritten; ++i) Log::debug("Soak", "%d", i);

    EXPECT_EQ(Log::nextIndex(), first + kWritten);
    const auto lines = Log::since(first);
    ASSERT_FALSE(lines.empty());
    // The range leaves room for dropping old lines in blocks as well as one at a time.
    EXPECT_LE(lines.size(), 10000u);
    EXPECT_GE(lines.size(), 9000u);
    EXPECT_EQ(lines.back().text, std::to_string(kWritten - 1));
    for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i].index, lines[i - 1].index + 1);

    Log::clear();
    EXPECT_TRUE(Log::since(0).empty());
    // Clearing drops the lines but not the count, so an index noted earlier never comes to mean
    // another line.
    EXPECT_EQ(Log::nextIndex(), first + kWritten);
}

TEST_F(LogTest, ConcurrentWritersGetDistinctContiguousIndices) {
    Log::clear();
    const auto first = Log::nextIndex();
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) Log::debug("Thread", "%d/%d", t, i);
        });
    for (auto& th : threads) th.join();

    const auto lines = Log::since(first);
    // 8 threads with 500 lines each make 4000, well within what the buffer keeps, so a missing
    // line means a lost write.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
    std::set<std::string> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].index, first + i);
        texts.insert(lines[i].text);
    }
    // Each thread and step writes a different text, so equal sizes mean no line was stored twice.
    EXPECT_EQ(texts.size(), lines.size());
}

TEST_F(LogTest, TheEchoLevelFiltersTheTerminalButKeepsEveryLine) {
    Log::setEcho(true);
    Log::setEchoLevel(LogPriority::Warn);
    const auto first = Log::nextIndex();
    testing::internal::CaptureStderr();
    Log::debug("Game", "quiet %d", 1);
    Log::write(LogPriority::Info, "Game", "still quiet");
    Log::warn("Store", "said %d", 2);
    Log::error("Net", "said %d", 3);
    const std::string shown = testing::internal::GetCapturedStderr();
    // TearDown restores the echo but not its level, so it is put back here.
    Log::setEchoLevel(LogPriority::Verbose);
    EXPECT_EQ(shown, "W/Store: said 2\nE/Net: said 3\n");
    EXPECT_EQ(Log::since(first).size(), 4u);

    testing::internal::CaptureStderr();
    Log::debug("Game", "loud");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D/Game: loud\n");
}

}  // namespace
