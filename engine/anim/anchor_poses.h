#pragma once
// Where an IK goal's anchor stood when the pass began, kept as the locals of its chain of
// parents rather than as the world pose itself: a copy of a few levels costs far less than
// working the pose out, and most goals are never read (the feet's positions are; their
// rotations and both hands nearly never). Worked out from the copy, the world pose is to the
// bit what Transform::worldPose gave at the copy, whatever has moved since.

#include <array>
#include <cstddef>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class AnchorChain {
public:
    // Levels a copy keeps; a deeper chain is worked out whole when copied.
    static constexpr size_t kMaxLevels = 12;

    void Capture(const Transform& anchor);
    // Transform::worldPose's position and rotation, as of the capture.
    Vector3 Position() const;
    Quaternion Rotation() const;

private:
    struct Level {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    std::array<Level, kMaxLevels> levels_{};  // [0] the anchor, [depth_ - 1] the root
    size_t depth_ = 0;  // 0: too deep, the pose below was worked out at the capture
    Vector3 position_;
    Quaternion rotation_;
};

}  // namespace engine
