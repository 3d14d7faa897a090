/*
 * Sets each of the 32 layers explicitly to collide or be ignored, so repeated calls are harmless.
 */
#include "game/world/world_object_layers.h"

#include "engine/physics/physics.h"
#include "game/characters/body/body_layers.h"

namespace tharnvale {

void KeepWorldVolumesOnBodies() {
    for (int layer = 0; layer < 32; ++layer)
        engine::Physics::IgnoreLayerCollision(kWorldObjectVolumeLayer, layer, !IsBodyLayer(layer));
}

}  // namespace tharnvale
