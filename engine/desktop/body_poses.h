#pragma once
// How a drawn body bends in each animator state: assets/meshes/BodyPoses.json, written by
// scripts/make_body_meshes.py. Only the picture follows a pose; the anchors themselves, and
// everything the game hangs on them, stay where the game put them.
//
//   { "states": { "Attack 0": { "scale": "PARAM",            (optional)
//                               "bones": { "RightHand": { "pivot": [x, y, z],
//                                                         "keys": [[t, rx, ry, rz, ox, oy, oz],
//                                                         ...] } } } } }
//
// A bone is an animator bone name ("Spine", "LeftHand", ...) or "Root", the animator's own
// object. Keys run over the state's normalised time (wrapped for looping states, held at the
// end for the others), rotations in degrees about the pivot (in the bone's own space), then
// an offset. A state's pose is weighed by its layer's weight (the base layer counts fully)
// and by the float parameter "scale" names, when it names one.
//
// PosedTransforms works out, once a frame, each drawn object's world matrix with the poses of
// the animators above it; objects under no animator get their plain world matrix.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

class Animator;
class Transform;

struct BonePoseKey {
    float time = 0.0f;
    Vector3 euler;
    Vector3 offset;
};

struct BonePose {
    std::string bone;
    Vector3 pivot;
    std::vector<BonePoseKey> keys;  // by time
};

struct StatePose {
    std::string scaleParameter;
    std::vector<BonePose> bones;
};

class BodyPoses {
public:
    // The table from its JSON; nullopt and the cause when it is malformed.
    static std::optional<BodyPoses> Parse(const nlohmann::json& doc, std::string* error);

    // By the state's short name hash.
    const StatePose* Find(int stateNameHash) const;
    size_t size() const { return states_.size(); }

    // A bone's rotation and offset at normalised time t (already wrapped or held).
    static void Sample(const BonePose& bone, float t, Vector3* euler, Vector3* offset);

private:
    std::map<int, StatePose> states_;
};

class PosedTransforms {
public:
    explicit PosedTransforms(const BodyPoses* poses) : poses_(poses) {}

    // Forgets the last frame's matrices and poses.
    void Begin();
    // The object's world matrix as drawn.
    Matrix4x4 WorldOf(Transform& transform);
    // Poses the animator's bones (once a frame); WorldOf does it for the animators above.
    void Pose(Animator& animator);

private:
    const BodyPoses* poses_;
    std::map<const Transform*, Matrix4x4> world_;
    std::map<const Transform*, Matrix4x4> bend_;  // a bone's pose, after its local matrix
    std::map<const Animator*, bool> posed_;
};

}  // namespace engine
