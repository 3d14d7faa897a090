// One offline per-character write: the change in memory and the whole account record
// rewritten (JSON, UTF-8, Base64) into the stored settings, with 5 and 50 characters stored.
// Two kinds: a value of the same length (SQLite rewrites the record's pages in place) and an
// inventory store that changes the record's length, as every in-play equipment store does
// (every overflow page of the record is written again).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/store/prefs.h"
#include "game/progression/offline_store.h"
#include "game/progression/record_codec.h"
#include "stored_characters.h"

namespace {

using tharnvale::CharacterCreation;
using tharnvale::OfflineStore;

// Runs `write(store, guid)` once per iteration on stored characters in a fresh profile
// folder, one of them the written one, and reports the record's size.
template <typename Write>
void RunOnStoredCharacters(benchmark::State& state, Write write) {
    engine::Log::SetStderr(false);
    std::string dir = (std::filesystem::temp_directory_path() / "tharnvale-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        std::unique_ptr<engine::Prefs> prefs = engine::Prefs::Open(dir);
        OfflineStore store(prefs.get());
        const int characters = static_cast<int>(state.range(0));
        for (int n = 0; n < characters; ++n)
            store.CreateCharacter(tharnvale::bench::StoredCharacter(n));
        const std::string guid = tharnvale::bench::StoredCharacterGuid(characters / 2);
        for (auto _ : state) write(store, guid);
        state.counters["record bytes"] =
            static_cast<double>(prefs->GetString("PlayerDataVELKOR").size());
    }
    std::filesystem::remove_all(dir);
}

void BM_OfflineWriteAndRewrite(benchmark::State& state) {
    int gold = 0;
    RunOnStoredCharacters(state, [&](OfflineStore& store, const std::string& guid) {
        store.SetGold(guid, engine::NumberText::FormatInt(++gold));
        if (!store.Save()) state.SkipWithError("save failed");
    });
}

// One inventory store per iteration, alternately an item added and the same item taken
// out again: the record grows and shrinks by one entry, as a store of SetWear makes it.
void BM_OfflineWriteChangingLength(benchmark::State& state) {
    const std::string uid = "0c000001";
    const std::string item = "20001_2_1_" + uid;
    bool held = false;
    RunOnStoredCharacters(state, [&](OfflineStore& store, const std::string& guid) {
        const bool took = held ? store.RemoveFromInventorItem(guid, uid)
                               : store.UploadInventoryItem(guid, uid, item);
        held = !held;
        if (!took || !store.Save()) state.SkipWithError("store failed");
    });
}

// The same write with nothing stored: what the record's encoding alone costs.
void BM_OfflineWriteInMemory(benchmark::State& state) {
    OfflineStore store(nullptr);
    const int characters = static_cast<int>(state.range(0));
    for (int n = 0; n < characters; ++n)
        store.CreateCharacter(tharnvale::bench::StoredCharacter(n));
    const std::string guid = tharnvale::bench::StoredCharacterGuid(characters / 2);
    int gold = 0;
    for (auto _ : state) {
        store.SetGold(guid, engine::NumberText::FormatInt(++gold));
        benchmark::DoNotOptimize(tharnvale::EncodeAccountRecord(store.record()));
    }
}

}  // namespace

BENCHMARK(BM_OfflineWriteAndRewrite)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OfflineWriteChangingLength)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OfflineWriteInMemory)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);
