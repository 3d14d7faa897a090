// Item and appearance strings are read and written whenever a character is loaded, saved or
// received from another player: a full inventory of strings must stay cheap.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/data/strings/item_string.h"

namespace tharnvale {
namespace {

constexpr int kItemStrings = 10000;
constexpr int kAppearanceStrings = 1000;

// About the size of the shipped item storage, so look-ups scan as far as in play.
MetaItemStorage Storage() {
    MetaItemStorage items;
    // Ids 1000 to 1024 give 25 items. Instances() draws its index with the same 25, so the two
    // numbers must change together.
    for (std::uint32_t id = 1000; id < 1025; ++id)
        items.Items.push_back(std::make_shared<MetaItemObject>(id));
    return items;
}

// The fixed seed makes the same list on each call, so the write and parse benchmarks work on the
// same items and runs can be compared.
std::vector<ItemContainer> Instances(const MetaItemStorage& items) {
    engine::Random random(7);
    std::vector<ItemContainer> out;
    out.reserve(kItemStrings);
    for (int i = 0; i < kItemStrings; ++i) {
        ItemContainer item = ItemContainer::WithUID(ItemContainer::GenerateUID(random));
        // Nothing checks this index against the storage: with fewer than 25 items in it, a draw
        // could read past the end of Items.
        item.MetaItem = items.Items[static_cast<size_t>(random.Range(0, 25))];
        item.State = random.Range(0, 21);
        item.Count = random.Range(1, 100);
        out.push_back(std::move(item));
    }
    return out;
}

// Seeded apart from the items but just as fixed, so writing and parsing are timed on the same 1000
// looks.
std::vector<CharacterWrapperData> Looks() {
    engine::Random random(11);
    std::vector<CharacterWrapperData> out;
    for (int i = 0; i < kAppearanceStrings; ++i) {
        CharacterWrapperData r;
        r.Gender = i % 2;
        r.SkinColor = random.Value();
        // The range starts below zero, so some of the strings carry a minus sign here and in the
        // next id.
        r.HrID = random.Range(-1, 4);
        r.SecondSpecial_ID = random.Range(-1, 3);
        r.HrColor = engine::Color(random.Value(), random.Value(), random.Value(), 1);
        r.EyeColor = engine::Color(random.Value(), random.Value(), random.Value(), random.Value());
        r.BlendShapes = {random.Range(0.0f, 100.0f), random.Range(0.0f, 100.0f),
                         random.Range(0.0f, 100.0f), random.Range(0.0f, 100.0f)};
        out.push_back(r);
    }
    return out;
}

void BM_ItemStringWrite(benchmark::State& state) {
    const MetaItemStorage items = Storage();
    const auto instances = Instances(items);
    for (auto _ : state) {
        // The vector is made and freed inside the timed loop, so the allocations for the strings
        // are part of the cost.
        std::vector<std::string> texts = SerializeInventory(instances);
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * kItemStrings);
}
BENCHMARK(BM_ItemStringWrite)->Unit(benchmark::kMillisecond);

void BM_ItemStringParse(benchmark::State& state) {
    const MetaItemStorage items = Storage();
    // Writing happens once, before timing. The texts are later read against the same storage their
    // items came from, so the ids in them have an entry to be found.
    const auto texts = SerializeInventory(Instances(items));
    for (auto _ : state) {
        auto read = DeserializeItemContainers(texts, items);
        // The result is dereferenced without a test, which relies on the texts coming straight
        // from the matching writer.
        benchmark::DoNotOptimize(read->data());
    }
    state.SetItemsProcessed(state.iterations() * kItemStrings);
}
BENCHMARK(BM_ItemStringParse)->Unit(benchmark::kMillisecond);

// Writing also logs each string, as the game does; the log is kept off the terminal.
void BM_AppearanceStringWrite(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const auto looks = Looks();
    for (auto _ : state)
        for (const CharacterWrapperData& look : looks) {
            std::string text = look.SerializeData();
            benchmark::DoNotOptimize(text.data());
        }
    // One iteration writes the whole set, so 50 iterations count as 50000 strings and the rate is
    // per string.
    state.SetItemsProcessed(state.iterations() * kAppearanceStrings);
    // The setting belongs to no object and would outlast this function, so it is put back for the
    // benchmarks that run later in the process.
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_AppearanceStringWrite)->Unit(benchmark::kMillisecond);

void BM_AppearanceStringParse(benchmark::State& state) {
    engine::Log::SetStderr(false);
    std::vector<std::string> texts;
    // SerializeData logs, so the terminal is switched off just for this preparation. The vector
    // from Looks() lives until the loop ends because the range-for holds it.
    for (const CharacterWrapperData& look : Looks()) texts.push_back(look.SerializeData());
    engine::Log::SetStderr(true);
    for (auto _ : state)
        for (const std::string& text : texts) {
            auto read = CharacterWrapperData::Parse(text);
            benchmark::DoNotOptimize(read->BlendShapes.data());
        }
    state.SetItemsProcessed(state.iterations() * kAppearanceStrings);
}
BENCHMARK(BM_AppearanceStringParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tharnvale
