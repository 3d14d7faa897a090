#pragma once
// Checks the sync tests share: what the feet's look for the ground finds, and whether a ray
// meets a collider where its object stands now.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine::testing {

// The feet's look for the ground under `body`: the ground's layer only, triggers ignored, so
// it leaves every other layer's colliders for later.
inline void LookForGround(const SceneObject& body, int groundLayer) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(body.transform().position() + Vector3::up(), Vector3::down(), hit,
                                 4.0f, 1 << groundLayer, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
}

// Whether a ray along +z on `layer` meets `o`, a box of half size or a sphere of radius
// `half`, where its object is now.
inline void ExpectRayFinds(const SceneObject& o, int layer, float half) {
    SCOPED_TRACE("ray on layer " + std::to_string(layer) + " for " + o.name());
    const Vector3 at = o.transform().position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at - Vector3::forward() * 3.0f, Vector3::forward(), hit, 6.0f,
                                 1 << layer, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), o.name());
    EXPECT_NEAR(hit.distance, 3.0f - half, 1e-3f);
}

}  // namespace engine::testing
