#pragma once
// World positions and rotations of a few transforms of one skeleton, to the bit what
// Transform::worldPose gives each. Both feet hang from one bone and both hands from
// another: a rotation is its parent's times its own, so the parent's is worked out once for
// each pair; a position goes up from the bottom through every level and is each anchor's
// own. Scale is never asked for.

#include <span>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

struct AnchorPose {
    Vector3 position;
    Quaternion rotation;
};

// out[i] for anchors[i]; `out` holds at least as many entries as `anchors`.
void AnchorPoses(std::span<const Transform* const> anchors, std::span<AnchorPose> out);

}  // namespace engine
