// Every physics step ticks the regenerating values and the timed statuses of every living
// character, so a crowded arena must stay far below a step's budget; and a body is rebuilt
// whenever a character is created or changes its look, which must reuse pooled parts rather
// than make new ones.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/characters/body/skin_component.h"
#include "game/characters/demo/character_content.h"
#include "game/characters/stats/regen_ticker.h"
#include "game/characters/stats/status_component.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"

namespace tharnvale {
namespace {

constexpr int kCharacters = 1000;
constexpr float kStep = 0.02f;

// A character's resources and statuses, as the character classes will hold them.
struct Character : IStatusOwner {
    Character() {
        stats.ApplyCharacterDefaults();
        for (BaseTickElement& e : stats.BaseTickElements) {
            e.ChangeMaxValue(500);
            e.SetCurrent(250);
        }
    }
    void AddedTickValue(std::span<const int> t, std::span<const int> v) override {
        stats.AddTickValues(t, v);
    }
    void RemovedTickValue(std::span<const int> t, std::span<const int> v) override {
        stats.RemoveTickValues(t, v);
    }
    StatComponent stats;
    StatusComponent statuses{this};
};

std::shared_ptr<MetaSpell> LongSpell(int id, SpellDefinition kind, bool positive) {
    auto spell = std::make_shared<MetaSpell>(id);
    SpellDefine d;
    d.S_Definition = kind;
    d.pasitive = positive;
    d.fNumeric = 1e9f;  // never expires during the run
    d.tNumeric = {0, 2};
    d.iNumeric = {1, 1};
    spell->SpellDefine.push_back(d);
    return spell;
}

void BM_StatsAndStatusesStep(benchmark::State& state) {
    std::vector<std::unique_ptr<Character>> characters;
    RegenTicker ticker;
    const auto regen = LongSpell(1, SpellDefinition::Regen, true);
    const auto dot = LongSpell(2, SpellDefinition::Dot, false);
    for (int i = 0; i < kCharacters; ++i) {
        auto c = std::make_unique<Character>();
        ticker.AddTickElements(c->stats);
        c->statuses.AddStackStatus(regen, 0);
        c->statuses.AddStackStatus(dot, 0);
        characters.push_back(std::move(c));
    }
    for (auto _ : state) {
        ticker.Tick(kStep);
        for (auto& c : characters) c->statuses.Execute(kStep);
    }
    state.counters["characters"] = kCharacters;
}
BENCHMARK(BM_StatsAndStatusesStep)->Unit(benchmark::kMicrosecond);

void BM_BodyRebuild(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Engine engine;
    if (!EnsureCharacterContent(engine)) {
        state.SkipWithError("no character content");
        return;
    }
    PoolManager& pool = *Singleton<EntityObjectsSystem>::Current().poolManager();
    auto record = std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
    SkinComponent body(record);
    body.EquipWear(2003);
    body.ReSetWrapperData(record);  // warm: every part has rested once
    const size_t before = pool.InstantiatedCount();
    for (auto _ : state) {
        body.ReSetWrapperData(record);
        benchmark::DoNotOptimize(body.wrapper());
    }
    // Objects the pool had to make during the timed rebuilds: 0 once it is warm.
    state.counters["objects_made"] = static_cast<double>(pool.InstantiatedCount() - before);
    body.ReturnUnusedPool();
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_BodyRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tharnvale
