// An in-play offline SetWear into a filled place: three stores (the old item back to the
// inventory, the place, the new item out of the inventory), each rewriting the whole offline
// record, with 5 and 50 characters stored. Compare with BM_OfflineWriteChangingLength, one
// store of the same kind (the record changes length): this should stay within 3.3 times it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "game/data/storages/game_data.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/progression/player_character_link.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/progression/player_save_handler.h"
#include "stored_characters.h"

namespace {

using namespace tharnvale;

// A body that wears everything in place 0 and does nothing else.
class QuietBody final : public IPlayerCharacterLink {
public:
    std::optional<int> SetWear(const std::string&, std::uint32_t, int) override { return 0; }
    void SetWeapon(const std::string&, std::uint32_t, int) override {}
    void UnEquipWear(const std::string&, int) override {}
    void UnEquipWeapon(const std::string&) override {}
    void SetWearState(const std::string&, int, int) override {}
    void ExecuteSpell(const std::string&, int) override {}
    void RemoveControlledEntity(const std::string&) override {}
    void CreateControlledEntities(const std::string&,
                                  const std::optional<CharacterWrapperData>&) override {}
    void SetShieldInfo(const std::string&, const ItemContainer&) override {}
    void EnableHelmet(const std::string&, bool) override {}
    std::optional<std::string> SerializeCharacterWrapper(const std::string&) override {
        return std::nullopt;
    }
    std::optional<int> WearSlotOfTemplate(int) override { return 0; }
    void SetPreview(const std::string&) override {}
    void SetDistance(float) override {}
};

void BM_InPlaySetWearIntoAFilledPlace(benchmark::State& state) {
    engine::Log::SetStderr(false);
    std::string dir = (std::filesystem::temp_directory_path() / "tharnvale-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        engine::EngineOptions options;
        options.profileDir = dir;
        engine::Engine engine(options);
        auto wear = std::make_shared<MetaWearObject>(20001);
        wear->MetaItemArchType = MetaItemArchType::Armor;
        wear->CustomBaseStats = {10, 5};
        auto items = std::make_shared<MetaItemStorage>();
        items->Items = {wear};
        GameData data;
        data.MetaItemStorage = items;
        GameData::SetCurrent(data);
        QuietBody body;
        PlayerCharacterLink::Install(&body);
        PlayerSaveHandler::OFFLINE = true;

        const int characters = static_cast<int>(state.range(0));
        for (int n = 0; n < characters; ++n)
            PlayerEntity::LocalData().CreateCharacter(tharnvale::bench::StoredCharacter(n));
        PlayerEntity::CurrentCharacter = CharInfo();
        PlayerEntity::CurrentCharacter.GUID = tharnvale::bench::StoredCharacterGuid(characters / 2);
        for (const char* uid : {"0c000001", "0c000002"}) {
            ItemContainer item = ItemContainer::WithUID(uid);
            item.MetaItem = wear;
            PlayerEntity::CurrentCharacter.Inventory.push_back(item);
        }
        PlayerEntityOperator::SetWear(PlayerEntity::CurrentCharacter.Inventory.front(), true);
        for (auto _ : state) {
            // The item in the inventory goes on; the one it replaces comes back.
            PlayerEntityOperator::SetWear(PlayerEntity::CurrentCharacter.Inventory.front(), true);
        }
        state.counters["stores"] = 3;
        PlayerCharacterLink::Install(nullptr);
        GameData::SetCurrent(GameData());
        PlayerEntity::CurrentCharacter = CharInfo();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_InPlaySetWearIntoAFilledPlace)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);
