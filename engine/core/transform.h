#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the tree of
// children in sibling order.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform_slot.h"

namespace engine {

class Engine;
class SceneObject;

enum class Space { World, Self };

class alignas(64) Transform {
public:
    explicit Transform(SceneObject& owner);
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return *owner_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    // All three from one walk up the parents, to the bit what the three calls give.
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    WorldPose worldPose() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const {
        return Quaternion::Inverse(rotation()) * d;
    }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& euler, Space space = Space::Self);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());

    Transform* parent() const { return parent_; }
    // Keeps the world pose when `worldPositionStays`; a null parent makes it a root.
    // Refuses (and returns false) to parent under itself or one of its descendants.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    bool IsChildOf(const Transform& other) const;

    size_t childCount() const { return children_.size(); }
    Transform& GetChild(size_t index) const { return *children_.at(index); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a descendant by a "/"-separated path of names, e.g. "Body/Hand.R".
    Transform* Find(std::string_view path) const;
    // Depth-first search for a descendant of that name.
    Transform* FindDeep(std::string_view name) const;
    void DetachChildren();

    // Grows on every change of this transform's own pose or parent; systems that mirror
    // poses compare it (a parent's change does not bump its children's). The value is the
    // engine's poseStamp() at that change, so stamps of different transforms compare too.
    uint64_t changeStamp() const { return changeStamp_; }
    // Whether it is in the engine's journal of moved transforms (Engine::movedTransforms()).
    bool inMoveJournal() const { return journalSlot_ != kNotJournaled; }
    // Changes whenever what lies below this transform changes: a child added or taken away
    // anywhere under it, or the holder of the transform slots marking a change of what it
    // keeps there (TransformSlotKey::MarkSubtree).
    // What was worked out for a subtree (what a system keeps below a body) holds while it stays.
    // The values come from the engine's hierarchy stamp, so no two transforms, alive or
    // gone, ever share one: what was kept for a freed transform never passes for another's.
    uint64_t subtreeStamp() const { return subtreeStamp_; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class TransformSlotKey;
    void Touch();
    // Back into the engine's journal of moved transforms without a new stamp.
    void Rejournal();
    // Gives this transform and every one above it a new subtree stamp.
    void TouchSubtree();

    // What a walk up the parents reads (for a world pose, a change stamp, the journal) fills
    // the first cache line, and the transform starts on one: one line per parent, not two.
    Transform* parent_ = nullptr;
    uint64_t changeStamp_ = 0;
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localPosition_ = Vector3::zero();
    Vector3 localScale_ = Vector3::one();
    static constexpr size_t kNotJournaled = ~size_t{0};
    size_t journalSlot_ = kNotJournaled;
    SceneObject* owner_;
    std::vector<Transform*> children_;
    uint64_t subtreeStamp_;
    // The slot the engine hands to one system (see transform_slot.h). On the second line,
    // which a walk over moved transforms reads anyway: the holder asks for its note of each
    // of them at every visit.
    mutable TransformSlot slot_;
};

}  // namespace engine
