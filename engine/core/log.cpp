/*
 * Sends each log line to stderr, the log file and the live captures, all held in one shared set of
 * sinks behind a mutex. Write puts the line together and delivers it under that mutex, so lines
 * from different threads do not mix. Each capture guards its own lines with a second mutex, taken
 * inside the first during a write; code holding a capture's mutex must therefore not log.
 */
#include "engine/core/log.h"

#include "engine/core/log_parts.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "engine/core/log_file.h"

namespace engine {
namespace {

struct Sinks {
    std::mutex mutex;
    std::ofstream file;
    bool fileFailed = false;
    bool toStderr = true;
    std::vector<LogCapture*> captures;
    // What `LogWanted` reads without the lock, kept beside what the sinks are.
    std::atomic<bool> stderrOn{true};
    std::atomic<bool> fileOn{false};
    std::atomic<size_t> captureCount{0};
    // The line being written, kept so a log line costs no allocation once lines stop
    // growing (NPCs log every swing and hit).
    std::string line;
};

// Built on first use, so logging also works from the constructors of other static objects.
Sinks& GetSinks() {
    static Sinks sinks;
    return sinks;
}

}  // namespace

// One buffer per thread lets LogParts fill it before any lock is taken; Write then copies it into
// the sinks' own line.
std::string& log_parts::Buffer() {
    thread_local std::string line;
    return line;
}

bool LogWanted(LogLevel level) {
    // Relaxed loads are enough because the flags guard no other data: Write looks at the sinks
    // again under the mutex. With only stderr on, a Debug line gives false.
    const Sinks& sinks = GetSinks();
    return (level != LogLevel::Debug && sinks.stderrOn.load(std::memory_order_relaxed)) ||
           sinks.fileOn.load(std::memory_order_relaxed) ||
           sinks.captureCount.load(std::memory_order_relaxed) > 0;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Debug:
            return "debug";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    Sinks& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    std::string& line = sinks.line;
    line.assign("[");
    line += LevelName(level);
    line += "] ";
    line += text;
    line += '\n';
    if (sinks.toStderr && level != LogLevel::Debug)
        std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushing each line makes a failed write show up here, at the line it belongs to, rather than
    // at some later one.
    if (sinks.file.is_open() && !(sinks.file << line << std::flush)) {
        // Stays set through later successful writes, until SetFile is given a new path.
        sinks.fileFailed = true;
        sinks.file.clear();  // the next line is tried again
    }
    // Each capture gets its own copy of the bare text, without the level prefix or newline.
    for (LogCapture* capture : sinks.captures) capture->Add({level, std::string(text)});
}

bool Log::SetFile(const std::string& path) {
    Sinks& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    if (sinks.file.is_open()) sinks.file.close();
    sinks.fileOn = false;
    // Closing keeps the verdict on the file just closed, for the run to report.
    if (path.empty()) return true;
    sinks.fileFailed = false;
    sinks.file.open(path, std::ios::out | std::ios::app);
    sinks.fileOn = sinks.file.is_open();
    return sinks.file.is_open();
}

bool LogFileWriteFailed() {
    Sinks& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    return sinks.fileFailed;
}

void Log::SetStderr(bool enabled) {
    Sinks& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.toStderr = enabled;
    sinks.stderrOn = enabled;
}

LogCapture::LogCapture() : state_(std::make_unique<State>()) {
    Sinks& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.captures.push_back(this);
    sinks.captureCount = sinks.captures.size();
}

LogCapture::~LogCapture() {
    {
        // Taking the sinks' mutex waits for a write in progress, so no thread can still be adding
        // to this capture when its state is destroyed.
        Sinks& sinks = GetSinks();
        std::lock_guard lock(sinks.mutex);
        std::erase(sinks.captures, this);
        sinks.captureCount = sinks.captures.size();
    }
}

void LogCapture::Add(LogLine line) {
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back(std::move(line));
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    // Walks the copy that lines() returns, so the capture's lock is not held while the texts are
    // gathered.
    for (auto& l : lines()) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->lines.begin(), state_->lines.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->lines.begin(), state_->lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

std::optional<std::size_t> LogCapture::Find(std::string_view fragment, std::size_t first) const {
    std::lock_guard lock(state_->mutex);
    // A `first` past the end finds nothing; to continue a search, pass the last index found plus
    // one.
    for (std::size_t i = first; i < state_->lines.size(); ++i)
        if (state_->lines[i].text.find(fragment) != std::string::npos) return i;
    return std::nullopt;
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
