/*
 * Checks the process-wide logger through its three outputs: the terminal on stderr, a file, and
 * in-memory captures. Tests write lines through Log or LogParts, then compare what each output
 * received, including which levels an output leaves out. The terminal and file settings are static
 * state that outlives a test, so a test that silences stderr turns it back on before it ends.
 */
#include "engine/core/log.h"
#include "engine/core/log_parts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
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
    // A match needs the level as well as a substring: "tw" is inside "two", but that line is a
    // Warning, so asking for Error finds nothing.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "tw"));
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "tw"));
}

// A developer's lines stay off the terminal; the log file and captures (what expect-log and
// wait-log read) still get every line.
TEST(Log, DebugLinesReachTheFileAndCapturesButNotTheTerminal) {
    // The process id in the name keeps test processes running side by side from writing to one
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tharnvale-log-" + std::to_string(getpid()));
    std::filesystem::remove(file);
    ASSERT_TRUE(Log::SetFile(file.string()));
    LogCapture capture;
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    // Text still buffered must leave before descriptor 2 is redirected, or it would end up in the
    // temporary file and spoil the exact comparison.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(terminal), STDERR_FILENO);
    Log::Info("for the player");
    Log::Debug("SENDING 0_41");
    // Flushed again while descriptor 2 still points at the temporary file; later, the text would
    // go to the real terminal.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    Log::SetFile("");
    // Descriptors made by dup2 share one file offset, so the logged text left it at the end;
    // reading has to start over from zero.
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
    // All workers must finish before the count: 4 threads of 500 lines give 2000. The lines are
    // identical, so their interleaving does not matter.
    for (auto& t : threads) t.join();
    Log::SetStderr(true);
    EXPECT_EQ(capture.lines().size(), 2000u);
}

// A line in parts reads as the same line joined by hand, and is built only when a sink
// takes its level: with the terminal silenced, no file and no capture, nobody does.
TEST(Log, LinesInPartsReadAsJoinedAndAreBuiltOnlyWhenWanted) {
    const std::string guid = "a-long-character-guid-0042";
    // The smallest long long, built by subtraction because 9223372036854775808 does not fit the
    // type as a positive literal.
    const long long big = -9223372036854775807LL - 1;
    Log::SetStderr(false);
    {
        // Scoped to this block, since a capture still alive in the table below would make lines
        // wanted in the rows that expect false.
        LogCapture capture;
        LogParts(LogLevel::Info, "npc ", guid, ": attack, ", 3, " left");
        LogParts(LogLevel::Warning, "npc ", std::string_view("x"), " for ", -17);
        LogParts(LogLevel::Error, big, " ", 4294967295u, std::string());
        LogParts(LogLevel::Debug);
        const std::vector<LogLine> expected{
            {LogLevel::Info, "npc " + guid + ": attack, " + std::to_string(3) + " left"},
            {LogLevel::Warning, "npc x for " + std::to_string(-17)},
            {LogLevel::Error, std::to_string(big) + " " + std::to_string(4294967295u)},
            {LogLevel::Debug, ""}};
        EXPECT_EQ(capture.lines(), expected);
    }

    struct Case {
        bool terminal, file, capturing;
        LogLevel level;
        bool wanted;
    };
    const Case cases[] = {
        {false, false, false, LogLevel::Info, false},
        {false, false, false, LogLevel::Debug, false},
        {true, false, false, LogLevel::Warning, true},
        {true, false, false, LogLevel::Debug, false},  // the terminal shows no debug lines
        {false, true, false, LogLevel::Debug, true},
        {false, false, true, LogLevel::Info, true},
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tharnvale-log-wants-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        Log::SetStderr(c.terminal);
        if (c.file) {
            ASSERT_TRUE(Log::SetFile(file.string()));
        }
        // Lives for one row only, so a capture cannot carry over into the next.
        std::optional<LogCapture> capture;
        if (c.capturing) capture.emplace();
        EXPECT_EQ(LogWanted(c.level), c.wanted)
            << c.terminal << c.file << c.capturing << static_cast<int>(c.level);
        Log::SetFile("");
    }
    std::filesystem::remove(file);
    Log::SetStderr(true);
}

}  // namespace
}  // namespace engine
