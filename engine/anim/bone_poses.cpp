/*
 * Poses nodes from the bone curves of the current and next state. Apply clears the offsets, lets
 * Add sum each state's weighted curves into them, then writes rest pose plus offset to the nodes.
 * Find creates an entry when a path is first needed and records the node's local pose as its rest
 * pose, so that must happen before the node is moved. Rest puts the nodes back and drops the
 * entries, after which the next Apply records rest poses afresh.
 */
#include "engine/anim/bone_poses.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

// Where in its clip a state's curves are read: a looping state's loops each start again.
float ClipTime(const AnimatorStateInfo& info) {
    const float t = info.normalizedTime;
    if (!info.loop) return t;
    // Keeps the fraction of the current loop: 2.25 is read at 0.25. A non-looping state at 1.4 is
    // read at 1.4.
    return t - std::floor(t);
}

float At(const AnimationCurve& curve, float time) {
    return curve.empty() ? 0.0f : curve.Evaluate(time);
}

}  // namespace

void BonePoses::Apply(Transform& root, const AnimatorLayer& layer, const LayerPlayback& playback,
                      const AnimatorParameters& parameters) {
    const int current = playback.currentState();
    const int next = playback.nextState();
    // Null for an index outside the layer's states, which the code below treats as no state.
    const auto state = [&layer](int index) -> const AnimatorState* {
        return index >= 0 && static_cast<size_t>(index) < layer.states.size()
                   ? &layer.states[static_cast<size_t>(index)]
                   : nullptr;
    };
    const AnimatorState* from = state(current);
    const AnimatorState* to = state(next);
    // Most animators never move a bone: nothing to do, nothing kept.
    if (bones_.empty() && !(from && !from->bones.empty()) && !(to && !to->bones.empty())) return;

    // Add accumulates, so the sums must start from zero on each call.
    for (Bone& b : bones_) {
        b.offset = Vector3::zero();
        b.euler = Vector3::zero();
    }
    // Without a next state the current one gets full weight. A quarter into a transition the
    // weights are 0.75 and 0.25, so x offsets of 0.2 and 0.6 give 0.15 + 0.15 = 0.3.
    const float blend = to ? playback.TransitionInfo().normalizedTime : 0.0f;
    if (from && !from->bones.empty())
        Add(root, *from, ClipTime(playback.CurrentInfo(layer, parameters)), 1.0f - blend);
    if (to && !to->bones.empty())
        Add(root, *to, ClipTime(playback.NextInfo(layer, parameters)), blend);
    // Back at rest and already put there: a crowd standing idle costs no transform writes.
    bool still = true;
    for (const Bone& b : bones_)
        still = still && b.offset == Vector3::zero() && b.euler == Vector3::zero();
    // Skips only when the previous write was at rest too. The first still call after a movement
    // goes on and writes the rest pose once.
    if (still && atRest_) return;
    atRest_ = still;
    for (Bone& b : bones_) {
        SceneObject* node = b.node.get();
        if (!node) continue;
        node->transform().SetLocalPosition(b.restPosition + b.offset);
        // The summed angles become one rotation, applied within the node's rest orientation.
        node->transform().SetLocalRotation(b.restRotation * Quaternion::Euler(b.euler));
    }
}

void BonePoses::Add(Transform& root, const AnimatorState& state, float time, float weight) {
    // A state with no weight yet creates no entries, so its nodes are recorded once it starts to
    // contribute.
    if (!(weight > 0.0f)) return;
    for (const BoneCurves& curves : state.bones) {
        Bone* b = Find(root, curves.path);
        if (!b) continue;
        b->offset += Vector3(At(curves.x, time), At(curves.y, time), At(curves.z, time)) * weight;
        b->euler +=
            Vector3(At(curves.pitch, time), At(curves.yaw, time), At(curves.roll, time)) * weight;
    }
}

// The pointer is good until the next entry is added, which may reallocate bones_; Add is done with
// it before it calls Find again.
BonePoses::Bone* BonePoses::Find(Transform& root, const std::string& path) {
    for (Bone& b : bones_)
        if (b.path == path) return b.node ? &b : nullptr;
    Transform* node = root.Find(path);
    Bone b;
    b.path = path;
    if (node) {
        b.node = &node->gameObject();
        b.restPosition = node->localPosition();
        b.restRotation = node->localRotation();
    }
    // A path that matches no node is stored too, without one, so the hierarchy is not searched for
    // it at each update.
    bones_.push_back(std::move(b));
    return node ? &bones_.back() : nullptr;
}

void BonePoses::Reserve(const AnimatorLayer& layer) {
    // Find keeps one entry per path however many states share it, so distinct paths are counted.
    // The views point into the layer's own strings.
    std::vector<std::string_view> paths;
    for (const AnimatorState& state : layer.states)
        for (const BoneCurves& curves : state.bones)
            if (std::find(paths.begin(), paths.end(), curves.path) == paths.end())
                paths.push_back(curves.path);
    bones_.reserve(paths.size());
}

void BonePoses::Rest() {
    for (Bone& b : bones_) {
        SceneObject* node = b.node.get();
        if (!node) continue;
        node->transform().SetLocalPosition(b.restPosition);
        node->transform().SetLocalRotation(b.restRotation);
    }
    // Clearing a vector keeps its capacity, so the room from Reserve survives.
    bones_.clear();
    atRest_ = true;
}

}  // namespace engine
