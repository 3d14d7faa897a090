/*
 * Shows a fire's prompt, previews the items it asks for and counts how many of them the inventory
 * covers. Start builds the preview from ids and counts, and the trigger puts the prompt up or
 * down. A press raises onInteractiveActived, whose handler opens the preview, and the preview's
 * button leads to Picked.
 */
#include "game/world/interactive_cfc_bonfire.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/interaction_prompt.h"
#include "game/world/interactive_in_game_object.h"
#include "game/world/world_object_layers.h"
#include "game/world/world_screens.h"

namespace tharnvale {

void InteractiveCFCBonfire::Awake() {
    KeepWorldVolumesOnBodies();
    // The prompt's press only raises the event; without this binding it would open nothing.
    onInteractiveActived += engine::Bind(this, &InteractiveCFCBonfire::BeginExecuteInteractive);
}

void InteractiveCFCBonfire::Start() {
    const MetaItemStorage& storage = Singleton<EntityObjectsSystem>::Current().Items();
    // Emptied first, so building the list again does not double it.
    loot.clear();
    // Pairwise; the content check names a fire whose lists differ in length.
    const size_t n = std::min(ids.size(), counts.size());
    for (size_t i = 0; i < n; ++i) {
        ItemContainer item(static_cast<std::uint32_t>(ids[i]), storage);
        item.Count = counts[i];
        loot.push_back(std::move(item));
    }
}

void InteractiveCFCBonfire::OnTriggerEnter(engine::Collider& other) {
    HumanoidWrapper* body = InteractiveInGameObject::BodyOf(other);
    // `body` is tested first because a collider may belong to no body, and IsPlayers takes a
    // reference.
    if (body && InteractiveInGameObject::IsPlayers(*body)) PutPromptUp(*this);
}

void InteractiveCFCBonfire::OnTriggerExit(engine::Collider& other) {
    HumanoidWrapper* body = InteractiveInGameObject::BodyOf(other);
    if (body && InteractiveInGameObject::IsPlayers(*body)) TakePromptDown(*this);
}

void InteractiveCFCBonfire::BeginExecuteInteractive() {
    // Taken down before the preview opens; it comes back when the player's body next enters the
    // trigger.
    TakePromptDown(*this);
    WorldScreens::Current().ShowLootPreview(loot, kPreviewTitle, kPreviewButton,
                                            [life = std::weak_ptr(life()), this] {
                                                // The preview may outlive the fire, so the life flag
                                                // is checked before `this` is used.
                                                if (auto flag = life.lock(); flag && flag->alive)
                                                    Picked();
                                            });
}

int InteractiveCFCBonfire::Picked() {
    int complete = 0;
    const size_t n = std::min(ids.size(), counts.size());
    for (size_t i = 0; i < n; ++i) {
        // With counts {2, 5, 1} and 3, 4 and 9 held, the first item passes, 4 < 5 stops the loop
        // and the result is 1; the third is not looked at.
        if (PlayerEntityOperator::CheckConsume(static_cast<std::uint32_t>(ids[i])) < counts[i])
            break;
        ++complete;
    }
    WorldScreens::Current().MiniWarning(kMissingItems);
    return complete;
}

void InteractiveCFCBonfire::VisitFields(engine::FieldVisitor& v) {
    // `loot` and `showed` are left out, as they are worked out while the game runs.
    v("ids", ids);
    v("counts", counts);
    v("Guid", Guid);
    v("nameIcon", nameIcon);
    v("text", text);
    v("atlas", atlas);
    v("offset", offset);
    v("tpId", tpId);
}

ENGINE_COMPONENT(InteractiveCFCBonfire);

}  // namespace tharnvale
