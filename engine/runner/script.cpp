/*
 * Turns the text of a driver script into steps for the run loop. Parse splits the text into
 * numbered lines of words, Validate checks those lines against the command table, and Execute runs
 * the handler of one line. A handler acts on the engine at once, or returns a ScriptStep asking
 * the caller for frames, game time or a wait. The constructor fills the table and Register extends
 * it, so a command has to be registered before Validate sees a script using it. A tapped key and
 * the log positions already waited for carry over between lines, so lines must be executed in
 * script order.
 */
#include "engine/runner/script.h"

#include <cmath>

#include "engine/core/scenes.h"
#include "engine/core/text/number_text.h"
#include "engine/core/text/utf8.h"
#include "engine/input/input.h"

namespace engine {

// Infinities and NaN are refused along with unparsable text, so the range tests in the checkers
// below compare finite values only.
std::optional<float> ScriptNumber(const std::string& word) {
    auto v = NumberText::ParseFloat(word);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

namespace {

// How long `wait-log` waits without a limit of its own: generous, as it only ends early.
constexpr double kWaitLogDefaultSeconds = 30.0;

using Args = std::vector<std::string>;

// A step is bounded far beyond any test and short of the counts that would make a checked
// script run for ever: a wait of at most one day of game time, and at most 10^8 frames
// (some 19 days at 60 frames a second), far from the frame counter's own limit.
constexpr double kMaxWaitSeconds = 24.0 * 60.0 * 60.0;
constexpr long long kMaxFrames = 100'000'000;

// Checkers index their arguments directly, relying on the count range passed to Register, which
// Validate tests first. Here "0" and "100000000" pass, while "-1" and "100000001" are refused.
std::string CheckFrames(const Args& a) {
    auto n = NumberText::ParseInt(a[0]);
    if (!n || *n < 0 || *n > kMaxFrames)
        return "frames needs a whole number >= 0, got '" + a[0] + "' (at most " +
               std::to_string(kMaxFrames) + ")";
    return {};
}

std::string CheckWait(const Args& a) {
    auto t = ScriptNumber(a[0]);
    if (!t || *t < 0 || *t > kMaxWaitSeconds)
        return "wait needs seconds >= 0, got '" + a[0] + "' (at most 86400, one day)";
    return {};
}

std::string CheckKey(const Args& a) {
    if (a[0] != "down" && a[0] != "up" && a[0] != "tap")
        return "key takes down, up or tap, got '" + a[0] + "'";
    return {};
}

// Only the value is checked; any axis name passes.
std::string CheckAxis(const Args& a) {
    if (!ScriptNumber(a[1])) return "axis needs a number, got '" + a[1] + "'";
    return {};
}

// Registered for two to three arguments, so each form tests its own count as well. "mouse down 0
// 5" is within that range but matches neither form and gets the usage message.
std::string CheckMouse(const Args& a) {
    if (a[0] == "move" && a.size() == 3) {
        if (!ScriptNumber(a[1]) || !ScriptNumber(a[2])) return "mouse move needs two numbers";
    } else if ((a[0] == "down" || a[0] == "up") && a.size() == 2) {
        auto b = NumberText::ParseInt32(a[1]);
        if (!b || *b < 0 || *b > 2) return "mouse buttons are 0, 1 and 2";
    } else {
        return "mouse takes 'move X Y', 'down B' or 'up B'";
    }
    return {};
}

// The finger id is tested before the verb, as all three forms have it in second place. "touch end
// 0 5" then fails on its count, since end takes no position.
std::string CheckTouch(const Args& a) {
    auto id = NumberText::ParseInt32(a[1]);
    if (!id || *id < 0) return "touch needs a finger id >= 0, got '" + a[1] + "'";
    if ((a[0] == "begin" || a[0] == "move") && a.size() == 4) {
        if (!ScriptNumber(a[2]) || !ScriptNumber(a[3]))
            return "touch " + a[0] + " needs a position X Y";
    } else if (a[0] != "end" || a.size() != 2) {
        return "touch takes 'begin ID X Y', 'move ID X Y' or 'end ID'";
    }
    return {};
}

// The time limit is optional, and a text alone passes. Zero is refused here, unlike in "wait", and
// no upper bound applies.
std::string CheckWaitLog(const std::vector<std::string>& a) {
    if (a.size() < 2) return {};
    const auto t = ScriptNumber(a[1]);
    if (!t || !(*t > 0)) return "wait-log needs real seconds > 0, got '" + a[1] + "'";
    return {};
}

}  // namespace

// Every handler below runs only on arguments its checker has passed.
ScriptDriver::ScriptDriver(Engine& engine)
    : engine_(engine), capture_(std::make_unique<LogCapture>()) {
    Register(
        "frames", 1, 1,
        [](const auto& a) {
            ScriptStep s;
            s.frames = *NumberText::ParseInt(a[0]);
            return s;
        },
        CheckFrames);
    Register(
        "wait", 1, 1,
        [](const auto& a) {
            ScriptStep s;
            s.seconds = *ScriptNumber(a[0]);
            return s;
        },
        CheckWait);
    Register(
        "key", 2, 2,
        [this](const auto& a) {
            Input& input = engine_.System<Input>();
            ScriptStep s;
            // A tap is a press plus a request for one frame. The key is remembered in tapKey_, and
            // Execute releases it when the next line starts, after the caller has run that frame.
            if (a[0] == "tap") {
                // Released after one frame has seen it down.
                s.frames = 1;
                tapKey_ = a[1];
            }
            // Both "down" and "tap" press the key; "up" alone releases it.
            input.SetKey(a[1], a[0] != "up");
            return s;
        },
        CheckKey);
    Register(
        "axis", 2, 2,
        [this](const auto& a) {
            engine_.System<Input>().SetAxis(a[0], *ScriptNumber(a[1]));
            return ScriptStep{};
        },
        CheckAxis);
    Register(
        "mouse", 2, 3,
        [this](const auto& a) {
            Input& input = engine_.System<Input>();
            if (a[0] == "move")
                input.SetMousePosition({*ScriptNumber(a[1]), *ScriptNumber(a[2])});
            else
                input.SetMouseButton(*NumberText::ParseInt32(a[1]), a[0] == "down");
            return ScriptStep{};
        },
        CheckMouse);
    Register(
        "touch", 2, 4,
        [this](const auto& a) {
            Input& input = engine_.System<Input>();
            const int id = *NumberText::ParseInt32(a[1]);
            if (a[0] == "begin")
                input.BeginTouch(id, {*ScriptNumber(a[2]), *ScriptNumber(a[3])});
            else if (a[0] == "move")
                input.MoveTouch(id, {*ScriptNumber(a[2]), *ScriptNumber(a[3])});
            else
                input.EndTouch(id);
            return ScriptStep{};
        },
        CheckTouch);
    Register("scene", 1, 1, [this](const auto& a) {
        // Whether the scene exists is tested when the line runs, not by a checker, so a misspelt
        // scene name passes Validate and fails the script only once it is reached.
        if (!engine_.scenes().SceneExists(a[0]))
            return ScriptStep::Fail("no scene named '" + a[0] + "'");
        engine_.scenes().Load(a[0]);
        return ScriptStep{};
    });
    Register("log", 1, 1, [](const auto& a) {
        Log::Info(a[0]);
        return ScriptStep{};
    });
    Register("expect-log", 1, 1, [this](const auto& a) {
        if (!capture_->Contains(a[0]))
            return ScriptStep::Fail("no log line contains \"" + a[0] + "\"");
        return ScriptStep{};
    });
    Register(
        "wait-log", 1, 2,
        [this](const auto& a) {
            // The text is copied into the closure because the argument list belongs to Execute and
            // is gone by the time the caller polls `until`.
            ScriptStep s;
            const std::string text = a[0];
            // The line an earlier wait for this text ended on does not end this one, so a
            // script that waits for the same thing twice (back in the lobby) waits for the
            // second time.
            s.until = [this, text] {
                // A text not waited for before starts at 0, so a line logged before this command
                // can satisfy it. If the match is at index 7, 8 is stored and the next wait for
                // the same text starts there. A true result therefore consumes the match: polling
                // again would look for a later one.
                std::size_t& next = nextLineToAwait_[text];
                const auto at = capture_->Find(text, next);
                if (at) next = *at + 1;
                return at.has_value();
            };
            s.untilRealSeconds = a.size() > 1 ? *ScriptNumber(a[1]) : kWaitLogDefaultSeconds;
            s.untilFailure = "no log line contained \"" + text + "\" within " +
                             NumberText::FormatFloat(static_cast<float>(s.untilRealSeconds)) + " s";
            return s;
        },
        CheckWaitLog);
    Register("quit", 0, 0, [](const auto&) {
        ScriptStep s;
        s.quit = true;
        return s;
    });
}

// Registering a name again replaces the earlier command, built-in ones included. An empty checker
// means that only the argument count is validated.
void ScriptDriver::Register(std::string name, size_t minArgs, size_t maxArgs, Handler handler,
                            Checker check) {
    commands_[std::move(name)] = Command{minArgs, maxArgs, std::move(handler), std::move(check)};
}

// An empty text gives an empty list, not nullopt; nullopt is kept for text that is not UTF-8 or
// has an unclosed quote. Splitting byte by byte is sound in UTF-8, as no byte of a multi-byte
// character equals a quote, space or other ASCII separator.
std::optional<std::vector<ScriptLine>> ScriptDriver::Parse(const std::string& text,
                                                           const std::string& source,
                                                           std::string* error) {
    std::vector<ScriptLine> lines;
    if (!IsValidUtf8(text)) {
        if (error) *error = source + ": not UTF-8 text";
        return std::nullopt;
    }
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string raw =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // One past the size ends the loop after the last line. For "a\nb", of size 3, pos goes 0,
        // 2, 4.
        pos = end == std::string::npos ? text.size() + 1 : end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        ScriptLine line{number, {}};
        std::string word;
        // `inWord` is separate from `word` being non-empty so that "" yields an empty argument
        // instead of vanishing.
        bool inWord = false, quoted = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (quoted) {
                if (c == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
                    word += raw[++i];
                } else if (c == '"') {
                    quoted = false;
                } else {
                    word += c;
                }
            } else if (c == '"') {
                // A quote may open in mid-word and closing it does not end the word: ab"c d"e
                // becomes the single word abc de.
                quoted = inWord = true;
            } else if (c == '#' && !inWord) {
                break;
            } else if (c == ' ' || c == '\t') {
                if (inWord) line.words.push_back(std::move(word));
                // The moved-from string has an unspecified value, so it is cleared before reuse.
                word.clear();
                inWord = false;
            } else {
                word += c;
                inWord = true;
            }
        }
        // Quotes cannot span lines, as each line is split on its own.
        if (quoted) {
            if (error) *error = source + ":" + std::to_string(number) + ": unclosed quote";
            return std::nullopt;
        }
        if (inWord) line.words.push_back(std::move(word));
        // Lines without words are dropped, which lets Validate and Execute read words[0] untested.
        // The stored number still counts them, so errors point at the right place in the source.
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// Stops at the first bad line. No handler is called, so the game is left untouched.
bool ScriptDriver::Validate(const std::vector<ScriptLine>& lines, const std::string& source,
                            std::string* error) const {
    for (const ScriptLine& line : lines) {
        auto it = commands_.find(line.words[0]);
        const std::string at = source + ":" + std::to_string(line.number) + ": ";
        if (it == commands_.end()) {
            if (error) *error = at + "unknown command '" + line.words[0] + "'";
            return false;
        }
        const size_t args = line.words.size() - 1;
        if (args < it->second.minArgs || args > it->second.maxArgs) {
            if (error)
                *error = at + "'" + line.words[0] + "' takes " +
                         std::to_string(it->second.minArgs) +
                         (it->second.maxArgs != it->second.minArgs
                              ? " to " + std::to_string(it->second.maxArgs)
                              : "") +
                         " arguments, got " + std::to_string(args);
            return false;
        }
        if (it->second.check) {
            const std::vector<std::string> values(line.words.begin() + 1, line.words.end());
            if (std::string why = it->second.check(values); !why.empty()) {
                if (error) *error = at + why;
                return false;
            }
        }
    }
    return true;
}

ScriptStep ScriptDriver::Execute(const ScriptLine& line) {
    // Releasing comes before anything else, so even a line that then fails lets go of the tapped
    // key.
    if (!tapKey_.empty()) {
        engine_.System<Input>().SetKey(tapKey_, false);
        tapKey_.clear();
    }
    auto it = commands_.find(line.words[0]);
    if (it == commands_.end()) return ScriptStep::Fail("unknown command '" + line.words[0] + "'");
    const std::vector<std::string> args(line.words.begin() + 1, line.words.end());
    // Lines are checked before the run, but a line may reach here unchecked.
    if (it->second.check)
        if (std::string why = it->second.check(args); !why.empty()) return ScriptStep::Fail(why);
    return it->second.handler(args);
}

}  // namespace engine
