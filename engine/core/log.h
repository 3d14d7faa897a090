#pragma once
// Engine log: free-form lines at four levels, written to stderr and to the run's log file.
// Tests capture lines exactly through LogCapture. Debug lines say what only a developer
// needs (stand-ins called, messages sent, what a library printed): the file and captures
// get them, the terminal does not.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Debug };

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
    // The index in lines() of the first line at or after `first` holding the fragment.
    std::optional<std::size_t> Find(std::string_view fragment, std::size_t first) const;
    void Clear();

private:
    friend class Log;
    void Add(LogLine line);
    struct State;
    std::unique_ptr<State> state_;  // pimpl keeps the mutex out of the header
};

}  // namespace engine
