#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// A developer's lines stay off the terminal; the log file and captures (what expect-log and
// wait-log read) still get every line.
TEST(Log, DebugLinesReachTheFileAndCapturesButNotTheTerminal) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tharnvale-log-" + std::to_string(getpid()));
    std::filesystem::remove(file);
    ASSERT_TRUE(Log::SetFile(file.string()));
    LogCapture capture;
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(terminal), STDERR_FILENO);
    Log::Info("for the player");
    Log::Debug("SENDING 0_41");
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    Log::SetFile("");
    std::rewind(terminal);
    std::string shown;
    for (int c; (c = std::fgetc(terminal)) != EOF;) shown += static_cast<char>(c);
    std::fclose(terminal);
    std::stringstream written;
    written << std::ifstream(file).rdbuf();
    std::filesystem::remove(file);
    EXPECT_EQ(shown, "[info] for the player\n");
    EXPECT_EQ(written.str(), "[info] for the player\n[debug] SENDING 0_41\n");
    EXPECT_TRUE(capture.Contains(LogLevel::Debug, "SENDING 0_41"));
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
