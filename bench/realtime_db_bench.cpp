// Character-key writes and reads through the database client, with 5 and 50 characters on
// the account, beside one stored-settings set (the cost a key write is held to).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <future>

#include "engine/core/log.h"
#include "engine/core/secure_random.h"
#include "engine/core/text/guid.h"
#include "engine/db/tree_client.h"
#include "engine/store/prefs.h"
#include "game/online/online_database.h"

namespace {

// Measures one chGold write or read through the database client, and one settings write for scale.
// Each run makes a temporary folder, fills it and removes it again outside the timed loop. The
// client answers through callbacks, so Wait and the read benchmark block on a promise until the
// answer arrives, which makes each iteration one full round trip.
std::string TempDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "tharnvale-bench-XXXXXX").string();
    return mkdtemp(dir.data()) ? dir : "";
}

template <class Start>
engine::db::DbStatus Wait(Start start) {
    // The callback refers to this local, which works because get() holds the function here until
    // the status is set. It must run exactly once: without a call this blocks for good, and a
    // second set_value would throw.
    std::promise<engine::db::DbStatus> done;
    start([&](const engine::db::DbStatus& s) { done.set_value(s); });
    return done.get_future().get();
}

// An account with `characters` characters, each with the keys a created one has.
struct Account {
    std::string dir = TempDir();
    std::unique_ptr<engine::db::TreeClient> client;
    std::string guid;

    explicit Account(int characters) {
        std::string error;
        auto store = tharnvale::OpenGameDatabase(std::filesystem::path(dir) / "db.sqlite3", &error);
        client = std::make_unique<engine::db::TreeClient>(store);
        const std::string account = engine::Guid::NewGuid().ToString();
        Wait([&](auto done) {
            client->Prove({"account", account, engine::SecureRandomHex(32)}, done);
        });
        for (int n = 0; n < characters; ++n) {
            const std::string id = engine::Guid::NewGuid().ToString();
            // The key under test belongs to the middle character made: n = 2 of 5, n = 25 of 50.
            // With a count of 0 guid would stay empty.
            if (n == characters / 2) guid = id;
            const std::string node = "/Ch/" + id + "/";
            // One batch per character: 1 name, 15 text keys, the gold, 30 items, 13 equipment
            // places and 8 characteristics, 68 writes. That makes 340 for 5 characters and 3,400
            // for 50.
            engine::db::TreeClient::Writes w{
                {"/AccountsData/" + account + "/Protected/" + id, "Name"}};
            for (const char* key : {"Level", "Exp", "dead", "pos", "scene", "hpp", "pg", "LC", "Fp",
                                    "kncp", "bs", "CWSlot", "atnsps", "gsps", "CharacterName"})
                w.push_back({node + key, "0"});
            w.push_back({node + "chGold", 0});
            for (int i = 0; i < 30; ++i)
                w.push_back({node + "Inventory/item" + std::to_string(i), "31115_0_3_x"});
            for (int i = 0; i < 13; ++i) w.push_back({node + "Equiped/" + std::to_string(i), "-1"});
            for (int i = 0; i < 8; ++i)
                w.push_back({node + "Characteristics/" + std::to_string(i), 10});
            Wait([&](auto done) { client->Update(w, done); });
        }
    }
    ~Account() {
        // The client is destroyed first, so that it is not still using the database when the
        // folder is deleted.
        client.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_CharacterKeyWrite(benchmark::State& state) {
    engine::Log::SetStderr(false);
    Account account(static_cast<int>(state.range(0)));
    int gold = 0;
    for (auto _ : state) {
        const auto s = Wait([&](auto done) {
            // Counting up gives each write a new value, so none repeats the one before.
            account.client->Set("Ch/" + account.guid + "/chGold", std::to_string(++gold), done);
        });
        if (!s.ok()) state.SkipWithError(s.ToString().c_str());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CharacterKeyRead(benchmark::State& state) {
    engine::Log::SetStderr(false);
    Account account(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::promise<void> done;
        account.client->Get(
            "Ch/" + account.guid + "/chGold",
            [&](const engine::db::DbStatus&, const engine::db::Snapshot&) { done.set_value(); });
        done.get_future().get();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PrefsSet(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const std::string dir = TempDir();
    {
        // The inner scope ends prefs before remove_all deletes the folder it was opened in.
        auto prefs = engine::Prefs::Open(dir);
        int n = 0;
        for (auto _ : state) prefs->SetString("chGold", std::to_string(++n));
    }
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(state.iterations());
}

// Wall time includes the waits on the future, which the thread's CPU time would leave out.
BENCHMARK(BM_CharacterKeyWrite)->Arg(5)->Arg(50)->UseRealTime();
BENCHMARK(BM_CharacterKeyRead)->Arg(5)->Arg(50)->UseRealTime();
BENCHMARK(BM_PrefsSet)->UseRealTime();

}  // namespace
