#include "engine/anim/anchor_poses.h"

#include <array>

namespace engine {

namespace {

// Transform::position without the call per level: the point goes up through each parent
// as TransformPoint takes it there.
Vector3 WorldPosition(const Transform& anchor) {
    Vector3 p = anchor.localPosition();
    for (const Transform* t = anchor.parent(); t; t = t->parent())
        p = t->localRotation() * Vector3::Scale(t->localScale(), p) + t->localPosition();
    return p;
}

}  // namespace

void AnchorPoses(std::span<const Transform* const> anchors, std::span<AnchorPose> out) {
    // The parents met so far and their world rotations; anchors past the first few are
    // worked out alone.
    constexpr size_t kRemembered = 4;
    std::array<const Transform*, kRemembered> parents{};
    std::array<Quaternion, kRemembered> parentRotations;
    size_t remembered = 0;
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Transform& anchor = *anchors[i];
        out[i].position = WorldPosition(anchor);
        const Transform* parent = anchor.parent();
        if (!parent) {
            out[i].rotation = anchor.localRotation();
            continue;
        }
        size_t k = 0;
        while (k < remembered && parents[k] != parent) ++k;
        Quaternion parentRotation;
        if (k < remembered) {
            parentRotation = parentRotations[k];
        } else {
            parentRotation = parent->rotation();
            if (remembered < kRemembered) {
                parents[remembered] = parent;
                parentRotations[remembered++] = parentRotation;
            }
        }
        // As Transform::rotation multiplies: the parent's, then the anchor's own.
        out[i].rotation = parentRotation * anchor.localRotation();
    }
}

}  // namespace engine
