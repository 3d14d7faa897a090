#pragma once
// A character controller's last move, kept with everything its answer depends on, so that a
// move whose every input is bit for bit the same takes the same answer without sweeping
// again (a body pressed against still neighbours makes the same move step after step).
//
// Exact by construction: a move's answer is a function of what `Matches` compares and of
// nothing else. Its own inputs are compared by their bits; the colliders it could meet are
// those one gathering found (a move whose sweeps or pushes looked past them is never kept),
// compared in the order found, each by its object, pose and box. The gathering asks afresh
// which colliders the controller may meet (layers, the matrix, triggers, its own children),
// so a change to any of that changes the list; a shape built anew at the same pose is told
// by the world's `solidChanges()`. Engine-internal.

#include <array>
#include <cstddef>
#include <cstdint>

#include <btBulletCollisionCommon.h>

#include "engine/core/math.h"
#include "engine/physics/bullet/capsule_sweeper.h"
#include "engine/physics/character_controller.h"

namespace engine::physics_detail {

// Compared byte for byte: every field is set, and there is no padding.
struct MoveInputs {
    uint64_t solidChanges = 0;
    Vector3 start;
    Vector3 motion;
    Vector3 offset;    // from the object's position to the capsule's centre
    float radius = 0;  // the swept capsule's, skin included
    float straight = 0;
    float skinWidth = 0;
    float slopeLimit = 0;
    float stepOffset = 0;
    float minMoveDistance = 0;
    int32_t layer = 0;
    uint32_t grounded = 0;
    uint32_t unused = 0;
};
static_assert(sizeof(MoveInputs) == 80, "MoveInputs is compared by its bytes: no padding");

class MoveMemo {
public:
    // Whether a move from `inputs` over what `sweeper` gathered is the kept one.
    bool Matches(const MoveInputs& inputs, const CapsuleSweeper& sweeper) const;
    // Keeps the move's answer, when every sweep of it looked only at what was gathered.
    void Keep(const MoveInputs& inputs, const CapsuleSweeper& sweeper, const Vector3& center,
              CollisionFlags flags);
    void Forget() { kept_ = false; }

    Vector3 center() const { return center_; }
    CollisionFlags flags() const { return flags_; }

private:
    struct Met {
        const btCollisionObject* object;
        btTransform pose;
        btVector3 lo, hi;
    };
    bool kept_ = false;
    MoveInputs inputs_;
    size_t count_ = 0;
    std::array<Met, CapsuleSweeper::kMaxNear> met_;
    Vector3 center_;
    CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace engine::physics_detail
