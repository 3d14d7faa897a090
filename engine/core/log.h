#pragma once
// Engine log: free-form lines at four levels, written to stderr and to the run's log file.
// Tests capture lines exactly through LogCapture. Debug lines say what only a developer
// needs (stand-ins called, messages sent, what a library printed): the file and captures
// get them, the terminal does not.
//
// A line given in parts (`Log::Info("npc ", guid, ": hit for ", damage)`: texts and whole
// numbers) is put together only when some sink takes its level (`Wants`), in a buffer kept
// for it, so a line nobody reads costs no string, and one somebody reads none once lines stop
// growing. The parts read as the same line joined with `+` and `std::to_string` would.

#include <charconv>
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Debug };

namespace log_parts {
inline void Append(std::string& line, std::string_view text) {
    line += text;
}
template <std::integral N>
requires(!std::same_as<N, bool> && !std::same_as<N, char>) void Append(std::string& line,
                                                                       N number) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    line.append(digits, end.ptr);
}
// The calling thread's buffer for a line in parts.
std::string& Buffer();
}  // namespace log_parts

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Write(LogLevel level, std::string_view text);

    template <class A, class B, class... Rest>
    static void Info(const A& a, const B& b, const Rest&... rest) {
        Parts(LogLevel::Info, a, b, rest...);
    }
    template <class A, class B, class... Rest>
    static void Warning(const A& a, const B& b, const Rest&... rest) {
        Parts(LogLevel::Warning, a, b, rest...);
    }
    template <class A, class B, class... Rest>
    static void Error(const A& a, const B& b, const Rest&... rest) {
        Parts(LogLevel::Error, a, b, rest...);
    }
    template <class A, class B, class... Rest>
    static void Debug(const A& a, const B& b, const Rest&... rest) {
        Parts(LogLevel::Debug, a, b, rest...);
    }
    template <class... P>
    static void Parts(LogLevel level, const P&... parts) {
        if (!Wants(level)) return;
        std::string& line = log_parts::Buffer();
        line.clear();
        (log_parts::Append(line, parts), ...);
        Write(level, line);
    }

    // Whether a line of this level reaches any sink: stderr, the file or a capture.
    static bool Wants(LogLevel level);

    // Lines also go to this file (appended); an empty path closes it. False when the file
    // cannot be opened.
    static bool SetFile(const std::string& path);
    // Stderr output can be silenced (tests, quiet runs); the file and captures still get lines.
    static void SetStderr(bool enabled);

    static std::string_view LevelName(LogLevel level);
};

// While alive, every line written from any thread is also appended to lines().
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts() const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear();

private:
    friend class Log;
    void Add(LogLine line);
    struct State;
    std::unique_ptr<State> state_;  // pimpl keeps the mutex out of the header
};

}  // namespace engine
