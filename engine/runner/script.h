#pragma once
// Driver scripts: the game played by a file of commands, one per line.
//
//   # comment                     blank lines and comments are skipped
//   frames 10                     run ten frames
//   wait 1.5                      run frames until 1.5 s of game time have passed
//   key down Space | key up Space | key tap Space    (tap: down for one frame, then up)
//   axis Horizontal -1
//   mouse move 100 200 | mouse down 0 | mouse up 0
//   touch begin 0 100 200 | touch move 0 120 200 | touch end 0
//   scene WorldScene              load a scene at the next frame
//   log "free text"               write a line to the log
//   expect-log "text"             fail unless a line written so far contains the text
//   quit                          stop the run here (successfully)
// Words are split at spaces; "double quotes" keep spaces together (\" and \\ inside).
// Numbers use '.' as the decimal point. Facilities add their own commands through
// ScriptDriver::Register; the whole file is checked before anything runs.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;  // command first
};

// What a command asks of the runner before the next line.
struct ScriptStep {
    std::string error;     // non-empty: the run fails with this cause
    long long frames = 0;  // frames to run
    double seconds = 0;    // game time to run
    // Then frames until `until` holds, failing with `untilFailure` once `untilRealSeconds` of
    // real time have passed: for answers that come from other threads or processes, whose
    // delay no count of frames can promise.
    std::function<bool()> until;
    double untilRealSeconds = 0;
    std::string untilFailure;
    // Asked before each of those frames: a non-empty answer fails the run with it (a wait in
    // game time that can tell what went wrong, such as a walk that ran out of time).
    std::function<std::string()> untilFailed;
    bool quit = false;
    static ScriptStep Fail(std::string why) {
        ScriptStep s;
        s.error = std::move(why);
        return s;
    }
};

class ScriptDriver : public EngineSystem {
public:
    using Handler = std::function<ScriptStep(const std::vector<std::string>& args)>;
    // Checks a line's arguments before the game starts, without touching the game; returns
    // what is wrong with them, or the empty text. A line it passes may still fail when it
    // runs for what only the running game knows (a widget that is not there).
    using Checker = std::function<std::string(const std::vector<std::string>& args)>;

    explicit ScriptDriver(Engine& engine);

    // `minArgs`/`maxArgs` count the words after the command name.
    void Register(std::string name, size_t minArgs, size_t maxArgs, Handler handler,
                  Checker check = {});
    bool Has(const std::string& name) const { return commands_.count(name) > 0; }

    // Splits a file into lines of words; the error names the file and line.
    static std::optional<std::vector<ScriptLine>> Parse(const std::string& text,
                                                        const std::string& source,
                                                        std::string* error);
    // Checks command names, argument counts and the arguments' values of every line.
    bool Validate(const std::vector<ScriptLine>& lines, const std::string& source,
                  std::string* error) const;
    ScriptStep Execute(const ScriptLine& line);

    // Every log line written since the driver started (for expect-log).
    const LogCapture& log() const { return *capture_; }

private:
    struct Command {
        size_t minArgs, maxArgs;
        Handler handler;
        Checker check;
    };
    Engine& engine_;
    std::map<std::string, Command> commands_;
    std::unique_ptr<LogCapture> capture_;
    // For each text a `wait-log` ended on, the line after the one it ended on: waiting twice
    // for one text needs it logged twice.
    std::map<std::string, std::size_t> nextLineToAwait_;
    std::string tapKey_;  // released before the next command runs
};

// Parses a number argument with '.' decimals; nullopt when it is not one.
std::optional<float> ScriptNumber(const std::string& word);

}  // namespace engine
