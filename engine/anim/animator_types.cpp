/*
 * Turns a body bone into its name through a table indexed by the enum's value.
 */
#include "engine/anim/animator_types.h"

namespace engine {

std::string_view HumanBodyBoneName(HumanBodyBones bone) {
    // The order must match HumanBodyBones, entry for entry.
    static constexpr std::string_view kNames[kHumanBodyBoneCount] = {
        "Hips",         "Spine",         "Chest",    "Neck",      "Head",
        "LeftShoulder", "RightShoulder", "LeftHand", "RightHand", "LeftFoot",
        "RightFoot",    "LeftEye",       "RightEye"};
    const auto i = static_cast<size_t>(bone);
    // A negative value became a huge size_t above, so one comparison covers both ends; out of
    // range gives an empty name.
    return i < kHumanBodyBoneCount ? kNames[i] : std::string_view();
}

}  // namespace engine
