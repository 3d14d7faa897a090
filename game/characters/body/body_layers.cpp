#include "game/characters/body/body_layers.h"

#include "engine/physics/physics.h"

namespace tharnvale {

void KeepBodyPartsApart() {
    for (int layer = 0; layer < 32; ++layer)
        engine::Physics::IgnoreLayerCollision(kAggroVolumeLayer, layer,
                                              layer != kCharacterBodyLayer);
    engine::Physics::IgnoreLayerCollision(kLockColliderLayer, kLockColliderLayer);
    engine::Physics::IgnoreLayerCollision(kLockColliderLayer, kHitBoxLayer);
    engine::Physics::IgnoreLayerCollision(kHitBoxLayer, kHitBoxLayer);
}

}  // namespace tharnvale
