#include "engine/anim/anchor_poses.h"

namespace engine {

void AnchorChain::Capture(const Transform& anchor) {
    size_t depth = 0;
    for (const Transform* t = &anchor; t; t = t->parent()) {
        if (depth == kMaxLevels) {
            const Transform::WorldPose pose = anchor.worldPose();
            position_ = pose.position;
            rotation_ = pose.rotation;
            depth_ = 0;
            return;
        }
        levels_[depth++] = {t->localPosition(), t->localRotation(), t->localScale()};
    }
    depth_ = depth;
}

Vector3 AnchorChain::Position() const {
    if (depth_ == 0) return position_;
    // Up from the bottom, as TransformPoint takes the point through each parent.
    Vector3 p = levels_[0].position;
    for (size_t i = 1; i < depth_; ++i)
        p = levels_[i].rotation * Vector3::Scale(levels_[i].scale, p) + levels_[i].position;
    return p;
}

Quaternion AnchorChain::Rotation() const {
    if (depth_ == 0) return rotation_;
    // Down from the root, as the recursive getter multiplies.
    Quaternion r = levels_[depth_ - 1].rotation;
    for (size_t i = depth_ - 1; i-- > 0;) r = r * levels_[i].rotation;
    return r;
}

}  // namespace engine
