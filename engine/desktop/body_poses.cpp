/*
 * Reads keyed bone poses from JSON and turns them into world matrices for drawing. Parse fills a
 * map by state name hash; Pose samples the current state of an animator's layers into one bend
 * matrix per transform; WorldOf climbs the parents, posing animators on the way, then multiplies
 * locals and bends downwards. Begin has to run before a new frame's first call, because matrices,
 * bends and posed marks are kept until then.
 */
#include "engine/desktop/body_poses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/name_hash.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

constexpr const char* kRoot = "Root";
constexpr float kMaxScale = 2.0f;  // a sprint's speed parameter must not fold the legs

Vector3 Vec(const nlohmann::json& row, size_t at) {
    return {row.at(at).get<float>(), row.at(at + 1).get<float>(), row.at(at + 2).get<float>()};
}

// Read right to left: the pivot moves to the origin, the turn happens there, the pivot moves back
// and the offset is added. A point on the pivot lands at pivot + offset whatever the angles.
Matrix4x4 Bend(const BonePose& bone, const Vector3& euler, const Vector3& offset) {
    return Matrix4x4::Translate(offset) * Matrix4x4::Translate(bone.pivot) *
           Matrix4x4::Rotate(Quaternion::Euler(euler)) * Matrix4x4::Translate(-bone.pivot);
}

}  // namespace

// States collect in a local table, so a bad row, missing field or wrong type returns nullopt and
// never a partial table. The json exceptions are caught per state so that the cause can name it.
std::optional<BodyPoses> BodyPoses::Parse(const nlohmann::json& doc, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!doc.is_object() || !doc.contains("states") || !doc["states"].is_object())
        return fail("not a JSON object with \"states\"");
    BodyPoses table;
    for (const auto& [name, entry] : doc["states"].items()) {
        StatePose pose;
        try {
            pose.scaleParameter = entry.value("scale", std::string());
            for (const auto& [boneName, b] : entry.at("bones").items()) {
                BonePose bone;
                bone.bone = boneName;
                bone.pivot = Vec(b.at("pivot"), 0);
                for (const auto& row : b.at("keys")) {
                    if (!row.is_array() || row.size() != 7)
                        return fail("state '" + name + "', bone '" + boneName +
                                    "': a key is [t, rx, ry, rz, ox, oy, oz]");
                    bone.keys.push_back({row[0].get<float>(), Vec(row, 1), Vec(row, 4)});
                }
                // Sample takes front() or back() unchecked, so an empty list is refused here.
                if (bone.keys.empty())
                    return fail("state '" + name + "', bone '" + boneName + "' has no keys");
                // Sample's search needs rising times; stable, so keys with equal times keep their
                // file order and make a jump.
                std::stable_sort(bone.keys.begin(), bone.keys.end(),
                                 [](const auto& a, const auto& b) { return a.time < b.time; });
                pose.bones.push_back(std::move(bone));
            }
        } catch (const nlohmann::json::exception& e) {
            return fail("state '" + name + "': " + e.what());
        }
        table.states_[NameHash(name)] = std::move(pose);
    }
    return table;
}

const StatePose* BodyPoses::Find(int stateNameHash) const {
    const auto it = states_.find(stateNameHash);
    return it == states_.end() ? nullptr : &it->second;
}

// With keys at 0, 0.5 and 1, t = 0.25 stops at next = 1 with f = 0.5, halfway between the first
// two.
void BodyPoses::Sample(const BonePose& bone, float t, Vector3* euler, Vector3* offset) {
    const auto& k = bone.keys;
    size_t next = 0;
    while (next < k.size() && k[next].time < t) ++next;
    if (next == 0 || next == k.size()) {
        const BonePoseKey& end = next == 0 ? k.front() : k.back();
        *euler = end.euler;
        *offset = end.offset;
        return;
    }
    const BonePoseKey& a = k[next - 1];
    const BonePoseKey& b = k[next];
    const float span = b.time - a.time;
    const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
    *euler = Vector3::Lerp(a.euler, b.euler, f);
    *offset = Vector3::Lerp(a.offset, b.offset, f);
}

void PosedTransforms::Begin() {
    world_.clear();
    bend_.clear();
    posed_.clear();
}

void PosedTransforms::Pose(Animator& animator) {
    if (!poses_ || posed_.contains(&animator)) return;
    // Marked before the checks below: posing twice in a frame would multiply the same bends in
    // again.
    posed_[&animator] = true;
    if (!animator.isActiveAndEnabled() || !animator.isInitialized()) return;
    for (int layer = 0; layer < animator.layerCount(); ++layer) {
        const float weight = layer == 0 ? 1.0f : animator.GetLayerWeight(layer);
        if (weight <= 0.001f) continue;
        const AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(layer);
        const StatePose* pose = poses_->Find(info.shortNameHash);
        if (!pose) continue;
        float t = info.normalizedTime;
        t = info.loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
        float scale = weight;
        // A layer weight of 0.5 with a parameter of 3 gives 0.5 * 2 = 1.
        if (!pose->scaleParameter.empty())
            scale *= std::clamp(animator.GetFloat(pose->scaleParameter), 0.0f, kMaxScale);
        for (const BonePose& bone : pose->bones) {
            Transform* target =
                bone.bone == kRoot ? &animator.transform() : animator.GetBoneTransform(bone.bone);
            if (!target) continue;
            Vector3 euler, offset;
            BodyPoses::Sample(bone, t, &euler, &offset);
            const Matrix4x4 bend = Bend(bone, euler * scale, offset * scale);
            // A bone already bent by a lower layer takes this bend on the right, so it acts on the
            // bone's points first.
            auto [it, fresh] = bend_.emplace(target, bend);
            if (!fresh) it->second = it->second * bend;
        }
    }
}

Matrix4x4 PosedTransforms::WorldOf(Transform& transform) {
    // The animators above come first: their bones may lie on the way up.
    std::vector<Transform*> chain;
    for (Transform* t = &transform; t; t = t->parent()) {
        if (world_.contains(t)) break;
        chain.push_back(t);
        if (Animator* a = t->gameObject().GetComponent<Animator>()) Pose(*a);
    }
    // Parents first: world_.at(parent) needs the entry just made, or the cached one that ended the
    // climb.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Transform* t = *it;
        Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        if (const auto bend = bend_.find(t); bend != bend_.end()) local = local * bend->second;
        const Transform* parent = t->parent();
        world_[t] = parent ? world_.at(parent) * local : local;
    }
    return world_.at(&transform);
}

}  // namespace engine
