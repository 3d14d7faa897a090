// tharnvale-server: the shared tree database for players on other machines.
//
// One thread serves every peer: it waits for traffic, answers each request in one
// transaction of the store, and pushes DbChanged after commits. On SIGTERM or SIGINT it
// stops taking new peers, sends what it owes, lets the present ones go and exits 0.
// Exit status: 0 after a drain, 2 on a bad option, 1 when it cannot start (the cause on
// stderr).

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/db/postgres_tree_backend.h"
#include "engine/db/sqlite_tree_backend.h"
#include "engine/db/tree_service.h"
#include "engine/net/net_server.h"
#include "game/online/online_database.h"
#include "server_options.h"

namespace {

using namespace std::chrono_literals;
using tharnvale::server::ServerOptions;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// How long a drain waits for the peers to take their last answers and go.
constexpr auto kDrainTime = 3s;
constexpr auto kServiceWait = 5ms;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

int Fail(const std::string& why) {
    std::cerr << "tharnvale-server: " << why << "\n";
    return kExitFailure;
}

// The store file is this process's alone: a second server on it would not hear the
// first one's commits in time to push them.
class StoreLock {
public:
    bool Take(const std::filesystem::path& store, std::string* error) {
        const std::string file = store.string() + ".lock";
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            *error = "cannot open '" + file + "'";
            return false;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            *error = "another server already serves '" + store.string() + "'";
            return false;
        }
        return true;
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

std::optional<engine::db::AccessRules> LoadRules(const ServerOptions& o, std::string* error) {
    std::string text = tharnvale::GameDatabaseRules();
    std::string name = "the game's rules";
    if (!o.rulesFile.empty()) {
        std::ifstream in(o.rulesFile);
        if (!in) {
            *error = "cannot read the rules '" + o.rulesFile + "'";
            return std::nullopt;
        }
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
        name = o.rulesFile;
    }
    std::string why;
    const auto json = engine::ParseJsonText(text, name, &why);
    if (!json) {
        *error = why;
        return std::nullopt;
    }
    auto rules = engine::db::AccessRules::Parse(*json, &why);
    if (!rules) *error = name + ": " + why;
    return rules;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = tharnvale::server::ParseServerOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "tharnvale-server: " << parsed.error << "\n";
        return kExitUsage;
    }
    const ServerOptions& o = parsed.options;
    if (o.help) {
        std::cout << tharnvale::server::ServerUsage("tharnvale-server");
        return 0;
    }
    if (o.roomPort) {
        std::cerr << "tharnvale-server: the room service is not in this build yet\n";
        return kExitUsage;
    }
    const std::filesystem::path data = tharnvale::server::DefaultServerDataDir();
    const std::filesystem::path keysDir =
        !o.keysDir.empty() ? std::filesystem::path(o.keysDir) : data / "keys";
    const std::filesystem::path storeFile =
        !o.storeFile.empty() ? std::filesystem::path(o.storeFile) : data / "tree.sqlite3";
    if ((o.keysDir.empty() || (o.storeFile.empty() && o.postgres.empty())) && data.empty())
        return Fail("no data folder (set HOME, or give --keys and --store)");

    std::string error;
    // Another program's file, or a device, is refused before anything is made or locked
    // beside it.
    if (o.postgres.empty() && !engine::db::SqliteTreeBackend::CheckFile(storeFile, &error))
        return Fail(error);
    std::optional<engine::net::KeyPair> keys = engine::net::LoadOrCreateServerKeys(keysDir, &error);
    if (!keys) return Fail(error);
    std::optional<engine::db::AccessRules> rules = LoadRules(o, &error);
    if (!rules) return Fail(error);

    StoreLock lock;
    std::shared_ptr<engine::db::ITreeBackend> store;
    std::string storeName;
    if (!o.postgres.empty()) {
        store = engine::db::PostgresTreeBackend::Open(o.postgres, std::move(*rules),
                                                      tharnvale::GameDatabaseSeed(), &error);
        storeName = "PostgreSQL";
    } else {
        std::error_code ec;
        if (storeFile.has_parent_path())
            std::filesystem::create_directories(storeFile.parent_path(), ec);
        if (!lock.Take(storeFile, &error)) return Fail(error);
        store = engine::db::SqliteTreeBackend::Open(storeFile, std::move(*rules),
                                                    tharnvale::GameDatabaseSeed(), &error);
        storeName = storeFile.string();
    }
    if (!store) return Fail(error);

    std::unique_ptr<engine::net::NetServer> server = engine::net::NetServer::Start(
        o.bind, static_cast<std::uint16_t>(*o.dbPort), *keys, {}, &error);
    if (!server) return Fail(error);
    engine::db::TreeService service(*server, store);

    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    engine::Log::Info("Database service on " + o.bind + ":" + std::to_string(server->port()) +
                      ", store " + storeName + ", key " + (keysDir / "server.pub").string());
    std::cout << "db-port " << server->port() << std::endl;

    while (!stopRequested) {
        server->Service(kServiceWait, service);
        service.DeliverProofs();
        service.PushChanges();
    }
    engine::Log::Info("Stopping: answering what is owed and letting the peers go");
    server->StopAccepting();
    server->DisconnectAll();
    const auto deadline = std::chrono::steady_clock::now() + kDrainTime;
    while (server->peerCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        server->Service(kServiceWait, service);
        service.DeliverProofs();
    }
    server->Flush();
    return 0;
}
