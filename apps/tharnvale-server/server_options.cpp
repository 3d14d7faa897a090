/*
 * Turns the server's command line into the settings it starts from, and supplies the help text and
 * the fallback data folder. Each word is checked as it is read, then the finished line is checked
 * for combinations that cannot work. The first problem ends the parsing and comes back as text
 * beside the options read so far, so a caller must look at the error before using them. Nothing
 * here opens a file or a socket, and the caller works out the paths of options left empty.
 */
#include "server_options.h"

#include <cstdlib>

#include "engine/core/text/number_text.h"

namespace tharnvale::server {

// The limits and defaults are written out by hand, so a change to a range in ParseServerOptions
// has to be repeated in this text.
std::string ServerUsage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "  --db-port N        serve the tree database on UDP port N (0: any free port)\n"
           "  --room-port N      serve the rooms on UDP port N (0: any free port)\n"
           "                     each port in use is printed on stdout: \"db-port N\",\n"
           "                     \"room-port N\"; the rooms check tickets the database signs\n"
           "  --bind ADDRESS     address to listen on (default 127.0.0.1; 0.0.0.0: all)\n"
           "  --store FILE       the database in an embedded SQLite file, one server per file\n"
           "                     (the default: tree.sqlite3 in the data folder)\n"
           "  --postgres CONNINFO  the database in PostgreSQL, shared by any number of servers\n"
           "  --advertise HOST   with --room-port and --postgres, the room servers on that\n"
           "                     PostgreSQL share their rooms and send players to one another;\n"
           "                     HOST is how players reach this one (default: the --bind address)\n"
           "  --keys DIR         the server's key pairs, made on first start (default: keys in\n"
           "                     the data folder); give players DIR/server.pub. A database\n"
           "                     and a room server on other machines share this folder\n"
           "  --rules FILE       the database's access rules (default: the game's)\n"
           "  --client-rate N    messages a second one client may send, twice that at once,\n"
           "                     before it is dropped (default 500; 1 to 1000000)\n"
           "  --help             show this help\n"
           "The data folder is $XDG_DATA_HOME/tharnvale-server, else "
           "~/.local/share/tharnvale-server.\n"
           "SIGTERM or Ctrl-C: the server answers what it has, says goodbye and exits 0.\n";
}

std::filesystem::path DefaultServerDataDir() {
    // A variable that is set but empty counts as unset, otherwise the folder would become a path
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tharnvale-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tharnvale-server";
    return {};
}

// An option given twice keeps its last value.
ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args) {
    ParsedServerOptions out;
    ServerOptions& o = out.options;
    auto fail = [&](std::string message) {
        out.error = std::move(message);
        return out;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string* v = i + 1 < args.size() ? &args[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            // Parsing goes on after the help flag, so a bad option later in the line is still
            // reported instead of the help.
            continue;
        }
        // The name is checked before the value, so a mistyped last word is called unknown rather
        // than short of a value. The final else below relies on this list: a new option needs a
        // branch of its own, or its value lands in rulesFile.
        if (arg != "--db-port" && arg != "--room-port" && arg != "--bind" && arg != "--store" &&
            arg != "--postgres" && arg != "--keys" && arg != "--rules" && arg != "--advertise" &&
            arg != "--client-rate")
            return fail("unknown option " + arg + " (see --help)");
        if (!v || v->empty()) return fail("option " + arg + " needs a value");
        // Steps over the value, which is taken as it stands even if it starts with dashes.
        ++i;
        if (arg == "--db-port" || arg == "--room-port") {
            const auto n = engine::NumberText::ParseInt(*v);
            // The range lets main narrow the port to 16 bits without changing it.
            if (!n || *n < 0 || *n > 65535)
                return fail("option " + arg + ": '" + *v + "' is not a port from 0 to 65535");
            (arg == "--db-port" ? o.dbPort : o.roomPort) = static_cast<int>(*n);
        } else if (arg == "--bind") {
            o.bind = *v;
        } else if (arg == "--store") {
            o.storeFile = *v;
        } else if (arg == "--postgres") {
            o.postgres = *v;
        } else if (arg == "--advertise") {
            o.advertise = *v;
        } else if (arg == "--client-rate") {
            const auto n = engine::NumberText::ParseInt(*v);
            if (!n || *n < 1 || *n > 1'000'000)
                return fail("option --client-rate: '" + *v +
                            "' is not a whole number of messages a second from 1 to 1000000");
            o.clientRate = static_cast<double>(*n);
        } else if (arg == "--keys") {
            o.keysDir = *v;
        } else {
            o.rulesFile = *v;
        }
    }
    // Help needs no service, so the checks of the whole line are skipped.
    if (o.help) return out;
    if (!o.dbPort && !o.roomPort)
        return fail("nothing to serve: give --db-port, --room-port or both");
    if (!o.storeFile.empty() && !o.postgres.empty())
        return fail("options --store and --postgres exclude each other");
    if (o.roomPort && !o.postgres.empty() && o.advertise.empty() && o.bind == "0.0.0.0")
        return fail("option --advertise HOST is needed: the other room servers send players here");
    return out;
}

}  // namespace tharnvale::server
