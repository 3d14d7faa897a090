#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

TEST(Log, CaptureSeesExactLinesWithLevels) {
    LogCapture capture;
    Log::SetStderr(false);
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    Log::SetStderr(true);
    std::vector<LogLine> expected{
        {LogLevel::Info, "one"}, {LogLevel::Warning, "two"}, {LogLevel::Error, "three"}};
    EXPECT_EQ(capture.lines(), expected);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "tw"));
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "tw"));
}

TEST(Log, LinesFromWorkerThreadsAreNotLost) {
    LogCapture capture;
    Log::SetStderr(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) Log::Info("x");
        });
    for (auto& t : threads) t.join();
    Log::SetStderr(true);
    EXPECT_EQ(capture.lines().size(), 2000u);
}

}  // namespace
}  // namespace engine
