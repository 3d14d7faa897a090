/*
 * Fills pooled loot bags for fallen NPCs and moves their contents into the inventory when the
 * player picks them up. The handler set by InstallLootBags turns drop rows into items and hands
 * them to a bag; from there the trigger, the prompt, the preview and Picked follow one another.
 * These steps share Guid and loot, and both are replaced each time a bag is filled.
 */
#include "game/world/interactive_loot.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/ai/npc_rewards.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/pool/subject_entity.h"
#include "game/data/storages/game_data.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/interaction_prompt.h"
#include "game/world/interactive_in_game_object.h"
#include "game/world/world_object_layers.h"
#include "game/world/world_screens.h"

namespace tharnvale {

void InteractiveLoot::Awake() {
    KeepWorldVolumesOnBodies();
    // Kept while the bag is reused from the pool.
    onInteractiveActived += engine::Bind(this, &InteractiveLoot::BeginExecuteInteractive);
}

void InteractiveLoot::SetItemContainers(std::string guid, std::vector<ItemContainer> items) {
    Guid = std::move(guid);
    loot = std::move(items);
}

void InteractiveLoot::OnTriggerEnter(engine::Collider& other) {
    HumanoidWrapper* body = InteractiveInGameObject::BodyOf(other);
    if (body && InteractiveInGameObject::IsPlayers(*body)) PutPromptUp(*this);
}

void InteractiveLoot::OnTriggerExit(engine::Collider& other) {
    HumanoidWrapper* body = InteractiveInGameObject::BodyOf(other);
    if (body && InteractiveInGameObject::IsPlayers(*body)) TakePromptDown(*this);
}

void InteractiveLoot::BeginExecuteInteractive() {
    TakePromptDown(*this);
    // The preview gets the list now, while Picked reads `loot` again at the button press, so
    // `loot` should not change in between.
    WorldScreens::Current().ShowLootPreview(loot, kPreviewTitle, kPreviewButton,
                                            engine::Bind(this, &InteractiveLoot::Picked));
}

void InteractiveLoot::Picked() {
    // Three parallel lists: index i describes the same item in each. Items (id 7, state 2, count
    // 3) and (id 9, state 0, count 1) give ids {7, 9}, states {2, 0} and counts {3, 1}.
    std::vector<std::uint32_t> ids;
    std::vector<int> states, counts;
    ids.reserve(loot.size());
    states.reserve(loot.size());
    counts.reserve(loot.size());
    for (const ItemContainer& item : loot) {
        ids.push_back(item.MetaID());
        states.push_back(item.State);
        counts.push_back(item.Count);
    }
    PlayerEntityOperator::AddItemsInInventory(ids, states, counts);
    WorldScreens::Current().InventoryChanged();
    engine::Log::Info("loot of " + Guid + ": picked up " + std::to_string(loot.size()) + " rows");
    // An object without a SubjectEntity cannot be handed to the pool, so it is only switched off.
    if (SubjectEntity* bag = GetComponent<SubjectEntity>())
        Singleton<EntityObjectsSystem>::Current().ReturnToPool(bag);
    else
        gameObject().SetActive(false);
}

void InteractiveLoot::VisitFields(engine::FieldVisitor& v) {
    v("Guid", Guid);
    v("nameIcon", nameIcon);
    v("text", text);
    v("atlas", atlas);
    v("offset", offset);
}

ENGINE_COMPONENT(InteractiveLoot);

void InstallLootBags() {
    NpcRewards::Current().placeLoot = [](const std::string& guid, const std::vector<DropRow>& rows,
                                         const engine::Vector3& at) {
        const GameData& data = GameData::Current();
        // Without the view data there is no prefab to ask the pool for; the drop is then skipped
        // without a log line.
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
        // Added only when absent: a second component on a reused bag would answer the same trigger
        // with a prompt of its own.
        if (!loot) loot = bag->gameObject().AddComponent<InteractiveLoot>();
        loot->SetItemContainers(guid, std::move(items));
        bag->transform().SetPosition(at);
        // Switched on last, once the id, items and position are those of this drop and not of the
        // bag's previous use.
        bag->gameObject().SetActive(true);
        engine::Log::Info("loot of " + guid + ": a bag of " + std::to_string(rows.size()) +
                          " rows");
    };
}

}  // namespace tharnvale
