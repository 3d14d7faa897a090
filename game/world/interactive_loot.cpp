#include "game/world/interactive_loot.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ai/npc_rewards.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/pool/subject_entity.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

void InteractiveLoot::SetItemContainers(std::string guid, std::vector<ItemContainer> loot) {
    guid_ = std::move(guid);
    loot_ = std::move(loot);
}

ENGINE_COMPONENT(InteractiveLoot);

void InstallLootBags() {
    NpcRewards::Current().placeLoot = [](const std::string& guid, const std::vector<DropRow>& rows,
                                         const engine::Vector3& at) {
        const GameData& data = GameData::Current();
        if (!data.CharacterViewData || !engine::Engine::CurrentOrNull()) return;
        SubjectEntity* bag = Singleton<EntityObjectsSystem>::Current().Pop(
            data.CharacterViewData->LootPreviewPrefab);
        if (!bag) {
            engine::Log::Warning("loot of " + guid + ": no loot bag in the pool");
            return;
        }
        std::vector<ItemContainer> items;
        const MetaItemStorage& storage = Singleton<EntityObjectsSystem>::Current().Items();
        for (const DropRow& row : rows) {
            ItemContainer item(row.id, storage);
            item.Count = row.count;
            items.push_back(std::move(item));
        }
        InteractiveLoot* loot = bag->gameObject().GetComponent<InteractiveLoot>();
        if (!loot) loot = bag->gameObject().AddComponent<InteractiveLoot>();
        loot->SetItemContainers(guid, std::move(items));
        bag->transform().SetPosition(at);
        bag->gameObject().SetActive(true);
        engine::Log::Info("loot of " + guid + ": a bag of " + std::to_string(rows.size()) +
                          " rows");
    };
}

}  // namespace tharnvale
