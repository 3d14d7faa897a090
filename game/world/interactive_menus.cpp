/*
 * Builds the menus and windows that prompt presses open, and turns serving characters toward the
 * player. All kinds but the blacksmith show their screen and then call the base action, which
 * takes the prompt down and runs Out; for the trader and trainer that Out also turns the serving
 * character back. Menu buttons can outlive the object, so they capture copies, nothing at all or,
 * for the trader's lists, a liveness flag checked before use.
 */
#include "game/world/interactive_menus.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/base/application.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/movement/movement_component.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/room_guard.h"
#include "game/world/world_screens.h"

namespace tharnvale {

// --- serving characters ---

void InteractiveServed::SomeDo(HumanoidWrapper& wrapper) {
    if (!IsPlayers(wrapper)) {
        cE.Set(wrapper.OwnerGUID);
        // An owner that resolves to no controllable character clears the entry, so the latest body
        // counts even over a serving character set earlier.
        if (!cE.Get()) cE.Clear();
        return;
    }
    ControllableCharacter* serving = cE.Get();
    // If the player came in first there is nobody to turn yet; a serving character that arrives
    // later does not turn until the player enters again.
    if (!serving) return;
    // A body without a lock collider is aimed at by its own transform, so the target is never null
    // here.
    engine::Transform* lookAt =
        wrapper.LockCollider ? &wrapper.LockCollider->transform() : &wrapper.transform();
    if (LocksOn())
        serving->LockTarget(lookAt);
    else
        serving->LookTarget(lookAt);
}

void InteractiveServed::Out() {
    // Reached when the player leaves and also, through the base action, when the trader's or
    // trainer's prompt is pressed.
    ControllableCharacter* serving = cE.Get();
    if (!serving) return;
    if (LocksOn()) {
        serving->LockTarget(nullptr);
        return;
    }
    serving->LookTarget(serving->MovementComponent ? serving->MovementComponent->GetNav()
                                                   : nullptr);
}

// --- trader ---

void InteractiveTrader::OpenBuyList(const std::vector<std::uint32_t>& ids, const std::string& title,
                                    bool priceSort) {
    const MetaItemStorage& storage = Singleton<EntityObjectsSystem>::Current().Items();
    std::vector<ItemContainer> items;
    items.reserve(ids.size());
    // Repeated ids are kept: {5, 5, 8} gives three entries, the first two of them separate
    // instances.
    for (std::uint32_t id : ids) items.emplace_back(id, storage);
    WorldScreens::Current().ShowBuyList(std::move(items), title, priceSort, false);
}

void InteractiveTrader::BeginExecInteract() {
    // Each button reads the lists when pressed, from an object that may be gone by then.
    auto buy = [life = std::weak_ptr(life()), this](
                   std::vector<std::uint32_t> InteractiveTrader::*list, const char* title,
                   bool priceSort) {
        // The failed lock covers a flag already freed, and `alive` one that still exists after the
        // object is marked dead. `title` is captured as a bare pointer, which holds because the
        // callers pass string literals. `list` is a member pointer, so the vector is looked up on
        // the object at the press.
        return engine::Action<>([=, this] {
            if (auto flag = life.lock(); flag && flag->alive)
                OpenBuyList(this->*list, title, priceSort);
        });
    };
    std::vector<MenuEntry> entries;
    entries.push_back(
        {"Buy Weapon", buy(&InteractiveTrader::itemsForTradeWeapon, "Buy Weapon", true)});
    entries.push_back(
        {"Buy Armor", buy(&InteractiveTrader::itemsForTradeArmor, "Buy Armor", false)});
    entries.push_back(
        {"Buy Jewelry", buy(&InteractiveTrader::itemsForTradeJewel, "Buy Jewelry", true)});
    entries.push_back({"Buy Consumables",
                       buy(&InteractiveTrader::itemsForTradeConsume, "Buy Consumables", true)});
    entries.push_back({"Sell Items", [] { WorldScreens::Current().ShowSellList(); }});
    WorldScreens::Current().ShowActionList(traderName, std::move(entries));
}

void InteractiveTrader::BeginExecuteInteractive() {
    // Virtual, so a derived trader can replace the menu and still get the base's closing steps.
    BeginExecInteract();
    InteractiveInGameObject::BeginExecuteInteractive();
}

void InteractiveTrader::VisitFields(engine::FieldVisitor& v) {
    // Without this call Guid, text, offset and the other base fields would not be visited.
    InteractiveInGameObject::VisitFields(v);
    v("itemsForTradeWeapon", itemsForTradeWeapon);
    v("itemsForTradeArmor", itemsForTradeArmor);
    v("itemsForTradeJewel", itemsForTradeJewel);
    v("itemsForTradeConsume", itemsForTradeConsume);
    v("traderName", traderName);
}

// --- trainer and blacksmith ---

void InteractiveTrainer::BeginExecuteInteractive() {
    std::vector<MenuEntry> entries;
    // The spell ids are copied into the button, so it needs no liveness check, but changes made to
    // spellIdsToLearn while the menu is open do not show.
    entries.push_back({nameWindow, [spells = spellIdsToLearn] {
                           WorldScreens::Current().ShowSpellVendor(spells);
                       }});
    entries.push_back({"Attune Spells", [] { WorldScreens::Current().ShowAttuneSpells(); }});
    WorldScreens::Current().ShowActionList(trainerName, std::move(entries));
    InteractiveInGameObject::BeginExecuteInteractive();
}

void InteractiveTrainer::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("nameWindow", nameWindow);
    v("spellIdsToLearn", spellIdsToLearn);
    v("trainerName", trainerName);
}

void InteractiveBlackSmith::BeginExecuteInteractive() {
    std::vector<MenuEntry> entries;
    entries.push_back({"Enchant Equipment", [] { WorldScreens::Current().ShowEnchant(); }});
    WorldScreens::Current().ShowActionList(nameWindow, std::move(entries));
    // The prompt stays up and the smith keeps looking at the player until the player leaves.
}

void InteractiveBlackSmith::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("nameWindow", nameWindow);
}

// --- shrines ---

void InteractiveGateKeeper::SomeDo(HumanoidWrapper&) {
    // Any entering body switches the light on, while the base calls Out on the player's exit or a
    // press.
    if (engine::Light* light = pointLight.get()) light->SetOn(true);
}

void InteractiveGateKeeper::Out() {
    if (engine::Light* light = pointLight.get()) light->SetOn(false);
}

void InteractiveGateKeeper::BeginExecuteInteractive() {
    // Returning before the base call leaves the prompt up, so the press can be repeated once the
    // operation is over.
    if (RoomOperationUnderWay()) return;
    WorldScreens::Current().ShowShrine(key);
    InteractiveInGameObject::BeginExecuteInteractive();
}

void InteractiveGateKeeper::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("key", key);
    v("pointLight", pointLight);
    v("nameWindow", nameWindow);
}

void InteractiveDetermineForwardGK::BeginExecuteInteractive() {
    if (RoomOperationUnderWay()) return;
    WorldScreens::Current().ShowShrine(key);
    InteractiveInGameObject::BeginExecuteInteractive();
}

void InteractiveDetermineForwardGK::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("key", key);
    v("nameWindow", nameWindow);
}

void InteractiveNexusGK::BeginExecuteInteractive() {
    if (RoomOperationUnderWay()) return;
    // The points are collected anew at each press; the callback captures nothing, so it does not
    // depend on this object still existing.
    WorldScreens::Current().ShowTravel(PlayerEntityOperator::CollectTPData(),
                                       [](int point) { WorldTravel::CurrentTeleport(point); });
    InteractiveInGameObject::BeginExecuteInteractive();
}

void InteractiveNexusGK::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("key", key);
    v("nameWindow", nameWindow);
}

// --- windows ---

void InteractiveShowUI::BeginExecuteInteractive() {
    // An unknown identifier is only logged: the prompt still goes down and Out still runs.
    if (!WorldScreens::Current().ShowWindowByEnum(windowEnum))
        engine::Log::Warning(name() + ": no window " + std::to_string(windowEnum));
    InteractiveInGameObject::BeginExecuteInteractive();
}

void InteractiveShowUI::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("windowEnum", windowEnum);
}

void NPCSingleArena::BeginExecuteInteractive() {
    std::vector<MenuEntry> entries;
    entries.push_back({"Teleport to the Hiding Place", [] {
                           // The state change is requested by the button, not by the prompt, so
                           // opening the menu alone does not move the player.
                           IApplication::Current().AddNextState(GameStates::NexusState, false);
                       }});
    WorldScreens::Current().ShowActionList(nameWindow, std::move(entries));
    InteractiveInGameObject::BeginExecuteInteractive();
}

void NPCSingleArena::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("nameWindow", nameWindow);
}

ENGINE_COMPONENT(InteractiveTrader);
ENGINE_COMPONENT(InteractiveTrainer);
ENGINE_COMPONENT(InteractiveBlackSmith);
ENGINE_COMPONENT(InteractiveGateKeeper);
ENGINE_COMPONENT(InteractiveDetermineForwardGK);
ENGINE_COMPONENT(InteractiveNexusGK);
ENGINE_COMPONENT(InteractiveShowUI);
ENGINE_COMPONENT(NPCSingleArena);

}  // namespace tharnvale
