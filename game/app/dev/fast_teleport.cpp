/*
 * Draws one debug button per finite teleport point and moves the player's main character to the
 * point whose button is pressed. The component is registered with the debug interface only while
 * enabled, and OnDebugGui does both the drawing and the placing.
 */
#include "game/app/dev/fast_teleport.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/movement_component.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

// The index counts from zero, so the first button reads " 1- 0 ".
std::string FastTeleport::Label(size_t index) {
    return " 1- " + std::to_string(index) + " ";
}

void FastTeleport::OnEnable() {
    gameObject().engine().System<engine::DebugGui>().Add(this);
}

void FastTeleport::OnDisable() {
    // FindSystem may give null, in which case there is nothing to be removed from.
    if (engine::DebugGui* gui = gameObject().engine().FindSystem<engine::DebugGui>())
        gui->Remove(this);
}

void FastTeleport::OnDebugGui(engine::DebugGui& gui) {
    bool bad = false;
    for (size_t i = 0; i < teleportPoint.size(); ++i) {
        if (!engine::IsFinite(teleportPoint[i])) {
            if (!reported_)
                engine::Log::Error("FastTeleport: point " + std::to_string(i) +
                                   " is not finite; it gets no button");
            bad = true;
            // Skipping keeps the other indices: with point 1 of three not finite, the buttons are
            // numbered 0 and 2.
            continue;
        }
        if (gui.Button(Label(i), kButtonWidth)) Place(teleportPoint[i]);
    }
    // Set after the loop, so the first pass with bad points logs each of them and later passes
    // stay quiet, even about a point that turns bad afterwards.
    reported_ = reported_ || bad;
}

void FastTeleport::Place(const engine::Vector3& point) {
    CharacterEntity* player =
        Singleton<EntityManager>::Current().GetCharacterEntity(PlayerEntity::MainCharacterGUID());
    if (!player || !player->MovementComponent) {
        engine::Log::Warning("FastTeleport: no player character to place");
        return;
    }
    player->MovementComponent->ForceSetPosition(point);
    engine::Log::Info("FastTeleport: the player's character placed at (" + std::to_string(point.x) +
                      ", " + std::to_string(point.y) + ", " + std::to_string(point.z) + ")");
}

void FastTeleport::VisitFields(engine::FieldVisitor& v) {
    v("teleportPoint", teleportPoint);
}

ENGINE_COMPONENT(FastTeleport);

}  // namespace tharnvale
