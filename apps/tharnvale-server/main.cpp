// tharnvale-server: the shared tree database and the rooms for players on other machines.
//
// One thread serves every peer of both services: it waits for traffic, answers each
// database request in one transaction of the store and pushes DbChanged after commits,
// and relays what the actors of each room send; on PostgreSQL the updates are made by a few
// threads of the database service, one store connection each. Room services on one PostgreSQL share
// a room directory, renewed once a second on the same thread. On SIGTERM or SIGINT it stops taking
// new peers, sends what it owes, lets the present ones go and exits 0. Exit status: 0 after a
// drain, 2 on a bad option, 1 when it cannot start (the cause on stderr).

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
#include "engine/net/room_ticket.h"
#include "engine/rooms/postgres_room_directory.h"
#include "engine/rooms/room_service.h"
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
// How long the loop waits for the store's answers, with updates in flight, before it looks
// at the socket again.
constexpr auto kAnswerPoll = 50us;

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
    const std::filesystem::path data = tharnvale::server::DefaultServerDataDir();
    const std::filesystem::path keysDir =
        !o.keysDir.empty() ? std::filesystem::path(o.keysDir) : data / "keys";
    const std::filesystem::path storeFile =
        !o.storeFile.empty() ? std::filesystem::path(o.storeFile) : data / "tree.sqlite3";
    const bool serveDb = o.dbPort.has_value();
    if ((o.keysDir.empty() || (serveDb && o.storeFile.empty() && o.postgres.empty())) &&
        data.empty())
        return Fail("no data folder (set HOME, or give --keys and --store)");

    std::string error;
    // Another program's file, or a device, is refused before anything is made or locked
    // beside it.
    if (serveDb && o.postgres.empty() &&
        !engine::db::SqliteTreeBackend::CheckFile(storeFile, &error))
        return Fail(error);
    std::optional<engine::net::KeyPair> keys = engine::net::LoadOrCreateServerKeys(keysDir, &error);
    if (!keys) return Fail(error);
    // The database signs room tickets with it and the rooms check them with its public half.
    std::optional<engine::net::TicketSigner> signer =
        engine::net::TicketSigner::LoadOrCreate(keysDir, &error);
    if (!signer) return Fail(error);
    std::optional<engine::db::AccessRules> rules;
    if (serveDb) {
        rules = LoadRules(o, &error);
        if (!rules) return Fail(error);
    }

    StoreLock lock;
    std::shared_ptr<engine::db::ITreeBackend> store;
    std::string storeName;
    if (!serveDb) {
        // The rooms alone: no store.
    } else if (!o.postgres.empty()) {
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
    if (serveDb && !store) return Fail(error);

    engine::net::ServerLimits limits;
    if (o.clientRate) {
        limits.messagesPerSecond = *o.clientRate;
        limits.messageBurst = 2 * *o.clientRate;
    }
    std::unique_ptr<engine::net::NetServer> dbServer, roomServer;
    std::unique_ptr<engine::db::TreeService> dbService;
    if (serveDb) {
        dbServer = engine::net::NetServer::Start(o.bind, static_cast<std::uint16_t>(*o.dbPort),
                                                 *keys, limits, &error);
        if (!dbServer) return Fail(error);
        dbService = std::make_unique<engine::db::TreeService>(*dbServer, store);
        dbService->IssueTickets(*signer, tharnvale::GameRoomTicketOwner());
    }
    std::unique_ptr<engine::rooms::NetServerPeers> roomPeers;
    std::unique_ptr<engine::rooms::RoomService> roomService;
    if (o.roomPort) {
        roomServer = engine::net::NetServer::Start(o.bind, static_cast<std::uint16_t>(*o.roomPort),
                                                   *keys, limits, &error);
        if (!roomServer) return Fail(error);
        roomServer->PaceTurns(engine::rooms::kRoomServerTurn);
        roomPeers = std::make_unique<engine::rooms::NetServerPeers>(*roomServer);
        roomService = std::make_unique<engine::rooms::RoomService>(*roomPeers, signer->publicKey());
    }
    std::unique_ptr<engine::rooms::PostgresRoomDirectory> directory;
    if (roomServer && !o.postgres.empty()) {
        const std::string host = o.advertise.empty() ? o.bind : o.advertise;
        directory = engine::rooms::PostgresRoomDirectory::Open(
            o.postgres, host + ":" + std::to_string(roomServer->port()), &error);
        if (!directory) return Fail(error);
        roomService->UseDirectory(directory.get());
    }
    auto nextBeat = std::chrono::steady_clock::now();
    bool directoryAnswered = true;
    auto beat = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (!directory || now < nextBeat) return;
        nextBeat = now + engine::rooms::PostgresRoomDirectory::kBeatEvery;
        std::string why;
        const bool answered = directory->Beat(roomService->ListedRooms(), &why);
        // One line when it goes quiet and one when it is back, not one a second.
        if (answered != directoryAnswered) {
            if (answered)
                engine::Log::Info("The room directory answers again");
            else
                engine::Log::Warning(why);
        }
        directoryAnswered = answered;
        if (answered) roomService->SetOtherRooms(directory->others());
    };
    // With both services up, each waits a little in turn so that neither holds up the other.
    const auto wait = serveDb && roomServer ? 1ms : kServiceWait;
    auto serveOnce = [&](bool pushChanges) {
        if (dbServer) {
            // While the store's lanes make updates, the socket is only polled and the wait is
            // for their answers, which then go out at once rather than after the socket's wait.
            dbServer->Service(dbService->UpdatesInFlight() ? 0ms : wait, *dbService);
            dbService->DeliverProofs();
            if (pushChanges) dbService->PushChanges();
            if (dbService->UpdatesInFlight()) {
                dbServer->Flush();
                dbService->WaitForAnswers(kAnswerPoll);
            }
        }
        if (roomServer) {
            roomServer->Service(wait, *roomService);
            beat();
            roomService->Tick();
        }
    };
    auto peers = [&] {
        return (dbServer ? dbServer->peerCount() : 0) + (roomServer ? roomServer->peerCount() : 0);
    };

    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    if (dbServer) {
        engine::Log::Info("Database service on " + o.bind + ":" + std::to_string(dbServer->port()) +
                          ", store " + storeName + ", key " + (keysDir / "server.pub").string());
        std::cout << "db-port " << dbServer->port() << std::endl;
    }
    if (roomServer) {
        engine::Log::Info("Room service on " + o.bind + ":" + std::to_string(roomServer->port()) +
                          ", key " + (keysDir / "server.pub").string() +
                          (directory ? ", rooms shared through PostgreSQL" : ""));
        std::cout << "room-port " << roomServer->port() << std::endl;
    }

    while (!stopRequested) serveOnce(true);
    engine::Log::Info("Stopping: answering what is owed and letting the peers go");
    // The others stop sending players here at once, rather than when the heartbeat lapses.
    if (directory) directory->Leave();
    for (engine::net::NetServer* server : {dbServer.get(), roomServer.get()}) {
        if (!server) continue;
        server->StopAccepting();
        server->DisconnectAll();
    }
    const auto deadline = std::chrono::steady_clock::now() + kDrainTime;
    while (peers() > 0 && std::chrono::steady_clock::now() < deadline) serveOnce(false);
    if (dbServer) dbServer->Flush();
    if (roomServer) roomServer->Flush();
    return 0;
}
