#pragma once
// Moves the nodes an animator's states name in their bone curves away from where they rest:
// by the state the base layer plays, blended into the next one while a transition runs. A
// node is taken at rest the first time a state moves it, and is put back there when the
// states playing leave it alone, when the controller changes and when the animator goes.
//
// A clip's bone curves are all this engine has of a skeleton's motion: the swing of a sword
// arm, so that what the hand holds passes through the space in front of the body.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_layer_playback.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;

class BonePoses {
public:
    void Apply(Transform& root, const AnimatorLayer& layer, const LayerPlayback& playback,
               const AnimatorParameters& parameters);
    // Every node moved so far back at rest, and forgotten.
    void Rest();
    // Room for every node the states of `layer` move, so that none asks the heap when it is
    // first moved (an attack's arm in the middle of a fight). Takes no node and moves none.
    void Reserve(const AnimatorLayer& layer);
    size_t capacity() const { return bones_.capacity(); }
    bool empty() const { return bones_.empty(); }

private:
    struct Bone {
        std::string path;
        Ref<SceneObject> node;
        Vector3 restPosition;
        Quaternion restRotation;
        Vector3 offset;
        Vector3 euler;
    };
    void Add(Transform& root, const AnimatorState& state, float normalizedTime, float weight);
    Bone* Find(Transform& root, const std::string& path);

    std::vector<Bone> bones_;
    bool atRest_ = true;  // every bone was last put at rest
};

}  // namespace engine
