#pragma once
// The command line of tharnvale-server.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tharnvale::server {

struct ServerOptions {
    std::optional<int> dbPort;    // the database service; absent: off
    std::optional<int> roomPort;  // the room service; absent: off
    std::string bind = "127.0.0.1";
    std::string storeFile;  // the embedded store; empty: "tree.sqlite3" in the data folder
    std::string postgres;   // a PostgreSQL connection string instead of the store file
    std::string advertise;  // how players reach the room service; empty: the bind address
    std::string keysDir;    // empty: "keys" in the data folder
    std::string rulesFile;  // empty: the game's own access rules
    // Messages a second one client may send before it is dropped (twice that at once);
    // absent: the network layer's default, ample for a game's client.
    std::optional<double> clientRate;
    bool help = false;
};

struct ParsedServerOptions {
    ServerOptions options;
    std::string error;  // one line naming the option; empty when the line was fine
};

ParsedServerOptions ParseServerOptions(const std::vector<std::string>& args);
std::string ServerUsage(const std::string& program);
// $XDG_DATA_HOME/tharnvale-server, else ~/.local/share/tharnvale-server; empty when neither
// is known.
std::filesystem::path DefaultServerDataDir();

}  // namespace tharnvale::server
