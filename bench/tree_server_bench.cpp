// Key writes a second through a tharnvale-server on PostgreSQL, 8 writers each with its own
// connection and client, against its yardstick in the same run: the same one-row upserts
// of the same keys straight through libpq, 8 connections. Each writer waits for each write
// before the next, as a game's client does. Reported: both rates and their ratio (at least
// 0.5 is the aim), and beside them the server's store alone in this process, which
// tells the database's share of a write from the network's. Needs PostgreSQL's server binaries
// (Debian package postgresql); without them it says so and measures nothing.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/secure_random.h"
#include "engine/db/postgres_tree_backend.h"
#include "engine/db/remote_tree_backend.h"
#include "engine/db/tree_client.h"
#include "engine/servers/postgres_cluster.h"
#include "engine/servers/server_process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWriters = 8;
constexpr int kKeysPerWriter = 64;
constexpr auto kRunTime = 2s;

constexpr const char* kRules = R"({"rules": [
  {"path": "bench/$acc", "read": ["own:$acc"], "write": ["own:$acc"]}]})";

std::string KeyOf(int writer, long n) {
    return "bench/w" + std::to_string(writer) + "/k" + std::to_string(n % kKeysPerWriter);
}

// Runs `write(writer, n)` in a loop on each of kWriters threads for kRunTime; writes a second.
template <class Write>
double Rate(Write write) {
    std::atomic<long> total{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    const auto end = Clock::now() + kRunTime;
    const auto start = Clock::now();
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            long n = 0;
            while (Clock::now() < end && !failed.load()) {
                if (!write(w, n)) failed = true;
                ++n;
            }
            total += n;
        });
    for (std::thread& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return failed.load() ? -1.0 : total.load() / seconds;
}

double LibpqRate(const std::string& conninfo) {
    std::vector<PGconn*> connections;
    for (int w = 0; w < kWriters; ++w) connections.push_back(PQconnectdb(conninfo.c_str()));
    const double rate = Rate([&](int w, long n) {
        const std::string key = KeyOf(w, n), value = std::to_string(n);
        const char* params[] = {key.c_str(), value.c_str()};
        PGresult* r = PQexecParams(connections[w],
                                   "INSERT INTO tharnvale_nodes (path, value) VALUES ($1, "
                                   "$2::jsonb) ON CONFLICT (path) DO UPDATE SET value = "
                                   "EXCLUDED.value",
                                   2, nullptr, params, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    });
    for (PGconn* c : connections) PQfinish(c);
    return rate;
}

engine::db::DbStatus Wait(const std::function<void(engine::db::TreeClient::Done)>& start) {
    std::promise<engine::db::DbStatus> done;
    start([&](const engine::db::DbStatus& s) { done.set_value(s); });
    return done.get_future().get();
}

double ServerRate(engine::testing::ServerProcess& server, const engine::net::PublicKey& key) {
    std::vector<std::unique_ptr<engine::db::TreeClient>> clients;
    for (int w = 0; w < kWriters; ++w) {
        std::string error;
        auto backend = engine::db::RemoteTreeBackend::Connect(server.endpoint(), key, 5s, &error);
        if (!backend) return -1;
        clients.push_back(std::make_unique<engine::db::TreeClient>(backend));
        const std::string account = "w" + std::to_string(w);
        if (!Wait([&](auto done) {
                 clients.back()->Prove({"account", account, engine::SecureRandomHex(32)}, done);
             }).ok())
            return -1;
    }
    return Rate([&](int w, long n) {
        return Wait([&](auto done) { clients[w]->Set("/" + KeyOf(w, n), n, done); }).ok();
    });
}

// The server's store alone, in this process: the same writers' updates on one
// PostgresTreeBackend (one connection, as a server process has), no network between.
double StoreRate(const std::string& conninfo) {
    std::string error;
    auto rules = engine::db::AccessRules::Parse(nlohmann::json::parse(kRules), &error);
    auto store = engine::db::PostgresTreeBackend::Open(conninfo, *rules, {}, &error);
    if (!store) return -1;
    std::vector<engine::db::SessionId> sessions;
    for (int w = 0; w < kWriters; ++w) {
        sessions.push_back(store->OpenSession());
        const std::string account = "s" + std::to_string(w);
        if (!store->Prove(sessions.back(), {"account", account, engine::SecureRandomHex(32)}).ok())
            return -1;
    }
    return Rate([&](int w, long n) {
        const std::optional<engine::db::Path> path = engine::db::ParsePath(
            "bench/s" + std::to_string(w) + "/k" + std::to_string(n % kKeysPerWriter));
        return store->Update(sessions[w], {{*path, n}}).ok();
    });
}

void BM_KeyWritesThroughTheServerAgainstLibpq(benchmark::State& state) {
    engine::Log::SetStderr(false);
    std::string why;
    engine::testing::PostgresCluster* cluster = engine::testing::PostgresCluster::Shared(&why);
    if (!cluster) return state.SkipWithError(why.c_str());
    const std::string conninfo = cluster->FreshDatabase();
    std::string dir = (std::filesystem::temp_directory_path() / "tharnvale-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return state.SkipWithError("no temporary folder");
    std::ofstream(dir + "/rules.json") << kRules;
    // Each writer makes more than a game client's allowance of messages a second: the bench
    // measures the server's writes, not its flood guard.
    engine::testing::ServerProcess server({"--keys", dir + "/keys", "--rules", dir + "/rules.json",
                                           "--postgres", conninfo, "--client-rate", "1000000"});
    if (!server.started()) return state.SkipWithError("tharnvale-server did not start");
    std::string error;
    const auto key = engine::net::ReadPublicKeyFile(dir + "/keys/server.pub", &error);
    if (!key) return state.SkipWithError(error.c_str());

    double libpq = 0, through = 0, store = 0;
    for (auto _ : state) {
        through = ServerRate(server, *key);
        store = StoreRate(conninfo);
        libpq = LibpqRate(conninfo);
    }
    std::filesystem::remove_all(dir);
    if (libpq <= 0 || through <= 0) return state.SkipWithError("a write failed");
    state.counters["libpq_writes_per_s"] = libpq;
    state.counters["server_writes_per_s"] = through;
    state.counters["store_alone_writes_per_s"] = store;
    state.counters["ratio"] = through / libpq;
}
BENCHMARK(BM_KeyWritesThroughTheServerAgainstLibpq)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
