// One offline per-character write: the change in memory and the whole account record
// rewritten (JSON, UTF-8, Base64) into the stored settings, with 5 and 50 characters stored.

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

namespace {

using tharnvale::CharacterCreation;
using tharnvale::OfflineStore;

CharacterCreation Character(int n) {
    CharacterCreation c;
    c.guid = "0e5c7a1" + engine::NumberText::FormatInt(n) + "-4d2f-4b8e-9a61-3c2d1e0f9b7a";
    c.name = "Character " + engine::NumberText::FormatInt(n);
    c.wrapperData = std::string(300, 'w');
    c.equiped.assign(13, "-1");
    for (int slot : {0, 1, 2, 3, 4, 5, 7, 10, 11})
        c.equiped[static_cast<size_t>(slot)] =
            "20001_2_1_0a0000" + engine::NumberText::FormatInt(10 + slot);
    for (int i = 0; i < 30; ++i)
        c.inventory.push_back("31115_0_3_0b0000" + engine::NumberText::FormatInt(10 + i));
    c.characteristics = {10, 11, 12, 13, 14, 15, 16, 17};
    c.level = 20;
    c.spells = {5, 9, 12};
    return c;
}

void BM_OfflineWriteAndRewrite(benchmark::State& state) {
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
        for (int n = 0; n < characters; ++n) store.CreateCharacter(Character(n));
        const std::string guid = Character(characters / 2).guid;
        int gold = 0;
        for (auto _ : state) {
            store.SetGold(guid, engine::NumberText::FormatInt(++gold));
            if (!store.Save()) state.SkipWithError("save failed");
        }
        state.counters["record bytes"] =
            static_cast<double>(prefs->GetString("PlayerDataVELKOR").size());
    }
    std::filesystem::remove_all(dir);
}

// The same write with nothing stored: what the record's encoding alone costs.
void BM_OfflineWriteInMemory(benchmark::State& state) {
    OfflineStore store(nullptr);
    const int characters = static_cast<int>(state.range(0));
    for (int n = 0; n < characters; ++n) store.CreateCharacter(Character(n));
    const std::string guid = Character(characters / 2).guid;
    int gold = 0;
    for (auto _ : state) {
        store.SetGold(guid, engine::NumberText::FormatInt(++gold));
        benchmark::DoNotOptimize(tharnvale::EncodeAccountRecord(store.record()));
    }
}

}  // namespace

BENCHMARK(BM_OfflineWriteAndRewrite)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OfflineWriteInMemory)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);
