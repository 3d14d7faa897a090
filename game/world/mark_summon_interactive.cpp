/*
 * Runs a summon sign from activation to removal: it draws a prompt key once, moves, shows or hides
 * its scene object, and joins the stored room when used. SetRoom must come before use, since
 * BeginExecuteInteractive joins whatever RoomName holds by then. Disabled keeps the object for a
 * later Enable, while ClearCurrent destroys it.
 */
#include "game/world/mark_summon_interactive.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/text/number_text.h"
#include "engine/core/transform.h"
#include "game/online/room_service_manager.h"

namespace tharnvale {
namespace {

int DrawId() {
    // One sequence for every sign of the run, so two signs get two keys.
    static engine::Random random(engine::Engine::CurrentOrNull()
                                     ? engine::Engine::CurrentOrNull()->options().seed ^ 0x519au
                                     : 0x519au);
    return random.Range(MarkSummonInteractive::kMinId, MarkSummonInteractive::kMaxIdExclusive);
}

}  // namespace

void MarkSummonInteractive::OnEnable() {
    // A key already set is kept, so a sign hidden by Disabled and shown again by Enable keeps its
    // prompt key.
    if (Guid.empty()) Guid = engine::NumberText::FormatInt(DrawId());
}

void MarkSummonInteractive::Place(const engine::Vector3& position) {
    transform().SetPosition(position);
}

void MarkSummonInteractive::Enable() {
    gameObject().SetActive(true);
}

void MarkSummonInteractive::Disabled() {
    InteractiveInGameObject::ClearCurrent();
    showed = false;
    gameObject().SetActive(false);
}

void MarkSummonInteractive::ClearCurrent() {
    InteractiveInGameObject::ClearCurrent();
    showed = false;
    engine::Destroy(&gameObject());
}

void MarkSummonInteractive::BeginExecuteInteractive() {
    // The side is set before JoinRoom, so it already holds when the join starts.
    RoomServiceManager::SetSide(true);
    RoomServiceManager::Current().JoinRoom(RoomName);
    InteractiveInGameObject::BeginExecuteInteractive();
}

void MarkSummonInteractive::SetRoom(const std::string& roomName, const std::string& summoner) {
    RoomName = roomName;
    Summoner = summoner;
}

void MarkSummonInteractive::VisitFields(engine::FieldVisitor& v) {
    InteractiveInGameObject::VisitFields(v);
    v("RoomName", RoomName);
    v("Summoner", Summoner);
}

ENGINE_COMPONENT(MarkSummonInteractive);

}  // namespace tharnvale
