/*
 * Turns the command-line arguments into run options, or into an error text at the first one that
 * is wrong. ParseRunOptions goes through the list once from left to right. Each option's value is
 * checked before it is stored, with ParseWindowSize and PositiveFinite helping, and rules that
 * join two options are checked after the loop. Nothing is printed or opened here: the usage text
 * and the errors go back to the caller as strings.
 */
#include "engine/runner/options.h"

#include <cmath>

#include "engine/core/text/number_text.h"
#include "engine/net/endpoint.h"

namespace engine {
namespace {

// Both limits are inclusive. The upper one also keeps the narrowing to int in ParseWindowSize
// lossless.
constexpr long long kMinWindowSide = 64;
constexpr long long kMaxWindowSide = 16384;

// NaN and infinity fail the first test, so neither reaches a caller as a valid length.
bool PositiveFinite(double v) {
    return std::isfinite(v) && v > 0;
}

// Shortest frame and physics step a run accepts, in seconds, checked once the value is a
// float: a step too small to pass time (1e-300 is zero as a float) runs for ever, and one
// of a nanosecond makes every frame take most of a second.
constexpr float kShortestStepSeconds = 1e-4f;

// "WxH" with whole numbers of pixels inside the limits.
bool ParseWindowSize(const std::string& text, int* width, int* height) {
    // For "1280x720" x is 4, giving "1280" and "720". Without the npos check "800" would pass as
    // 800x800, because npos + 1 wraps to 0 and both halves would be the whole text.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto w = NumberText::ParseInt(text.substr(0, x));
    auto h = NumberText::ParseInt(text.substr(x + 1));
    auto inside = [](auto v) { return v && *v >= kMinWindowSide && *v <= kMaxWindowSide; };
    // Both sides are checked before either is written, so a refused size leaves the caller's width
    // and height as they were.
    if (!inside(w) || !inside(h)) return false;
    *width = static_cast<int>(*w);
    *height = static_cast<int>(*h);
    return true;
}

}  // namespace

// The defaults and ranges in this text are typed by hand. A change to kShortestStepSeconds, or to
// the limit of 10 in ParseRunOptions, has to be repeated here.
std::string RunOptionsUsage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "  --profile DIR      where settings and saves are kept (default "
           "$XDG_DATA_HOME/tharnvale,\n"
           "                     else ~/.local/share/tharnvale)\n"
           "  --database FILE    realtime database file (default: realtime.sqlite3 in the "
           "profile);\n"
           "                     profiles given one file share its accounts\n"
           "  --database-server HOST:PORT  play on a shared database server instead of the "
           "file\n"
           "  --room-server HOST:PORT  the shared room server (nothing connects until the game "
           "asks)\n"
           "  --server-key FILE  the server's public key (its server.pub); needed with a "
           "server\n"
           "  --frames N         run N frames, then exit\n"
           "  --seconds S        run S seconds of game time, then exit\n"
           "  --frame-time SEC   length of one frame, 0.0001 to 10 (default 0.0166667)\n"
           "  --fixed-step SEC   length of one physics step, 0.0001 to 10 (default 0.02)\n"
           "  --seed N           seed of the random numbers (default 1)\n"
           "  --script FILE      drive the game with a script of commands\n"
           "  --log FILE         also write the log to FILE\n"
           "  --scene NAME       start scene (default Start)\n"
           "  --assets DIR       assets folder (default: the one of this build)\n"
           "  --quiet            do not print the log to the terminal\n"
           "  --realtime         pace frames to the frame time (also headless with a limit)\n"
           "  --window           play in a desktop window (headless when none can open)\n"
           "  --window-size WxH  size of the window in pixels (default 1280x720)\n"
           "  --screenshot FILE  write a PNG of the last frame drawn in the window\n"
           "  --help             show this help\n";
}

ParsedOptions ParseRunOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    RunOptions& o = out.options;
    // Returns a copy of `out`, so a failed parse still carries the options stored before the
    // error; the caller has to look at `error` first.
    auto fail = [&](std::string message) {
        out.error = std::move(message);
        return out;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves `i` onto the value, so the loop does not read it as an option. Whatever follows is
        // taken, even text starting with dashes: "--log --quiet" logs to a file named "--quiet".
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            return &args[++i];
        };
        auto needs = [&](const char* what) { return fail("option " + arg + " needs " + what); };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later in the list still ends in an
            // error.
            o.help = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--realtime") {
            o.realtime = true;
        } else if (arg == "--window") {
            o.window = true;
        } else if (arg == "--window-size") {
            const std::string* v = value();
            if (!v) return needs("a size like 1280x720");
            if (!ParseWindowSize(*v, &o.windowWidth, &o.windowHeight))
                return fail("option --window-size: '" + *v + "' is not a size like 1280x720 (" +
                            std::to_string(kMinWindowSide) + " to " +
                            std::to_string(kMaxWindowSide) + " pixels a side)");
            // A size or a screenshot only makes sense with a window, so either option turns it on
            // without --window.
            o.window = true;
        } else if (arg == "--screenshot") {
            const std::string* v = value();
            if (!v || v->empty()) return needs("a file name");
            o.screenshotPath = *v;
            o.window = true;
        } else if (arg == "--profile" || arg == "--script" || arg == "--log" || arg == "--scene" ||
                   arg == "--assets" || arg == "--database" || arg == "--server-key") {
            const std::string* v = value();
            if (!v || v->empty()) return needs("a value");
            // An option added to the condition above needs its own line here too, or its value is
            // consumed and dropped.
            if (arg == "--profile") o.profileDir = *v;
            if (arg == "--script") o.scriptPath = *v;
            if (arg == "--log") o.logPath = *v;
            if (arg == "--scene") o.startScene = *v;
            if (arg == "--assets") o.assetsDir = *v;
            if (arg == "--database") o.databasePath = *v;
            if (arg == "--server-key") o.serverKeyPath = *v;
        } else if (arg == "--database-server" || arg == "--room-server") {
            const std::string* v = value();
            if (!v || v->empty()) return needs("a server address HOST:PORT");
            // The parsed endpoint is used only as a check; the address is stored as the text
            // given.
            if (!net::ParseEndpoint(*v))
                return fail("option " + arg + ": '" + *v + "' is not HOST:PORT");
            (arg == "--database-server" ? o.databaseServer : o.roomServer) = *v;
        } else if (arg == "--frames" || arg == "--seed") {
            const std::string* v = value();
            if (!v) return needs("a whole number");
            auto n = NumberText::ParseInt(*v);
            // Refusing negatives here is what makes the cast of the seed to unsigned keep its
            // value.
            if (!n || *n < 0)
                return fail("option " + arg + ": '" + *v + "' is not a whole number >= 0");
            if (arg == "--frames")
                o.frames = *n;
            else
                o.seed = static_cast<unsigned long long>(*n);
        } else if (arg == "--seconds" || arg == "--frame-time" || arg == "--fixed-step") {
            const std::string* v = value();
            if (!v) return needs("a number of seconds");
            auto s = NumberText::ParseDouble(*v);
            const bool zeroAllowed = arg == "--seconds";
            // Zero passes for --seconds only, and the upper limit of 10 holds for the two step
            // options only: "--seconds 0" and "--seconds 60" are accepted, "--frame-time 0" and
            // "--frame-time 60" are not.
            if (!s || !std::isfinite(*s) || *s < 0 || (!zeroAllowed && !PositiveFinite(*s)) ||
                (arg != "--seconds" && *s > 10.0))
                return fail("option " + arg + ": '" + *v + "' is not a valid number of seconds");
            if (arg == "--seconds") {
                o.seconds = *s;
                // A run's length stays a double and skips the shortest-step check, which is meant
                // for steps.
                continue;
            }
            // Compared as a float, the type of the limit, so 0.0001 itself is accepted while
            // 0.00001 is refused.
            const float step = static_cast<float>(*s);
            if (!(step >= kShortestStepSeconds))
                return fail("option " + arg + ": '" + *v + "' is shorter than the shortest step, " +
                            NumberText::FormatFloat(kShortestStepSeconds) + " s");
            if (arg == "--frame-time") {
                o.frameTime = step;
                // Records that the frame time was asked for, which the value alone cannot show
                // when it equals the default.
                o.frameTimeGiven = true;
            } else
                o.fixedStep = step;
        } else {
            return fail("unknown option " + arg + " (see --help)");
        }
    }
    // Checked after the loop so that the order of the options does not matter: --server-key may
    // come after the server it belongs to.
    if (!o.databaseServer.empty() && o.serverKeyPath.empty())
        return fail("option --database-server needs --server-key FILE (the server's public key)");
    if (!o.roomServer.empty() && o.serverKeyPath.empty())
        return fail("option --room-server needs --server-key FILE (the server's public key)");
    // An empty path means --database was not given, since the loop refuses an empty value for it.
    if (!o.databaseServer.empty() && !o.databasePath.empty())
        return fail("options --database and --database-server exclude each other");
    return out;
}

}  // namespace engine
