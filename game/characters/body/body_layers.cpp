/*
 * Sets the collision pairs for the body-part layers by copying the bodies' row to the NPC bodies
 * and then overriding single pairs, so the copy has to come first.
 */
#include "game/characters/body/body_layers.h"

#include "engine/physics/physics.h"

namespace tharnvale {

void KeepBodyPartsApart() {
    using engine::Physics;
    for (int layer = 0; layer < 32; ++layer) {
        // The NPC layer's pair with itself is taken from the bodies' pair with themselves, so NPC
        // capsules meet each other just as other bodies do.
        const int asBody = layer == kNpcBodyLayer ? kCharacterBodyLayer : layer;
        Physics::IgnoreLayerCollision(
            kNpcBodyLayer, layer, Physics::GetIgnoreLayerCollision(kCharacterBodyLayer, asBody));
    }
    for (int layer = 0; layer < 32; ++layer)
        Physics::IgnoreLayerCollision(kAggroVolumeLayer, layer, layer != kCharacterBodyLayer);
    Physics::IgnoreLayerCollision(kNpcBodyLayer, kHitBoxLayer);
    Physics::IgnoreLayerCollision(kNpcBodyLayer, kLockColliderLayer);
    Physics::IgnoreLayerCollision(kLockColliderLayer, kLockColliderLayer);
    Physics::IgnoreLayerCollision(kLockColliderLayer, kHitBoxLayer);
    Physics::IgnoreLayerCollision(kHitBoxLayer, kHitBoxLayer);
}

}  // namespace tharnvale
