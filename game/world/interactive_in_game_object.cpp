/*
 * Carries a body's contact with the object's volume through to the prompt and its press. Entering
 * and leaving raise and lower the prompt, and the press comes back through onInteractiveActived to
 * BeginExecuteInteractive. Derived kinds put their own work into SomeDo, Out and that action.
 */
#include "game/world/interactive_in_game_object.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/progression/player_entity.h"
#include "game/world/interaction_prompt.h"
#include "game/world/world_object_layers.h"
#include "game/world/world_screens.h"

namespace tharnvale {

void InteractiveInGameObject::Awake() {
    KeepWorldVolumesOnBodies();
    onInteractiveActived += engine::Bind(this, &InteractiveInGameObject::BeginExecuteInteractive);
}

void InteractiveInGameObject::SomeDo(HumanoidWrapper&) {}
void InteractiveInGameObject::Out() {}

void InteractiveInGameObject::BeginExecuteInteractive() {
    TakePromptDown(*this);
    Out();
}

void InteractiveInGameObject::ClearCurrent() {
    WorldScreens::Current().PromptDown(Guid);
}

bool InteractiveInGameObject::IsPlayers(const HumanoidWrapper& wrapper) {
    const std::string& player = PlayerEntity::MainCharacterGUID();
    // An empty id must match nobody, or a body whose OwnerGUID is also empty would pass as the
    // player's.
    return !player.empty() && wrapper.OwnerGUID == player;
}

HumanoidWrapper* InteractiveInGameObject::BodyOf(engine::Collider& collider) {
    return collider.gameObject().GetComponent<HumanoidWrapper>();
}

void InteractiveInGameObject::PutPromptUp() {
    // The qualified name selects the free function; unqualified, it would find this member, which
    // takes no argument.
    tharnvale::PutPromptUp(*this);
}

void InteractiveInGameObject::OnTriggerEnter(engine::Collider& other) {
    if (CheckGlobalDisabled()) return;
    HumanoidWrapper* body = BodyOf(other);
    if (!body) return;
    SomeDo(*body);
    if (IsPlayers(*body)) PutPromptUp();
}

void InteractiveInGameObject::OnTriggerExit(engine::Collider& other) {
    HumanoidWrapper* body = BodyOf(other);
    // Out is for the player's exit alone, so another body leaving does not undo what SomeDo set
    // up.
    if (!body || !IsPlayers(*body)) return;
    TakePromptDown(*this);
    Out();
}

void InteractiveInGameObject::VisitFields(engine::FieldVisitor& v) {
    v("GlobalIndex", GlobalIndex);
    v("Guid", Guid);
    v("nameIcon", nameIcon);
    v("text", text);
    v("atlas", atlas);
    v("Ignored", Ignored);
    v("offset", offset);
}

}  // namespace tharnvale
