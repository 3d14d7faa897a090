/*
 * Stores each pose relative to the parent and works out world values on demand by walking up
 * parent_, so moving a parent writes nothing to its children. World setters convert into the
 * parent's space, write the local value and call Touch, which stamps the transform and enters it
 * in the engine's move journal. Changes of structure draw from a separate hierarchy counter.
 * SetParent keeps parent_ and children_ in step; TransformSlotKey opens slot_ and the marking
 * functions to its holder.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {

// Two lines: the pose a walk up the parents reads, and the rest.
static_assert(sizeof(Transform) == 128);

Transform::Transform(SceneObject& owner)
    : owner_(&owner), subtreeStamp_(++owner.engine().hierarchyStamp_) {}

// The journal entry is cleared rather than erased because other transforms hold their own index
// into it, so a reader of the journal must expect null entries.
Transform::~Transform() {
    Engine& engine = owner_->engine();
    // The journal must not keep a pointer to a transform that is gone.
    if (inMoveJournal()) engine.moveJournal_[journalSlot_] = nullptr;
    ++engine.hierarchyStamp_;
}

// Only this transform is stamped, although the world poses of its descendants change as well; a
// reader of the stamps has to consider the parents too.
void Transform::Touch() {
    changeStamp_ = ++owner_->engine().poseStamp_;
    Rejournal();
}

// A transform already in the journal is not added again, so many moves leave one entry.
void Transform::Rejournal() {
    Engine& engine = owner_->engine();
    if (engine.keepMoveJournal_ && !inMoveJournal()) {
        journalSlot_ = engine.moveJournal_.size();
        engine.moveJournal_.push_back(this);
    }
}

// One stamp goes to this transform and every ancestor, so a change below can be noticed from the
// root; siblings keep theirs.
void Transform::TouchSubtree() {
    const uint64_t stamp = ++owner_->engine().hierarchyStamp_;
    for (Transform* t = this; t; t = t->parent_) t->subtreeStamp_ = stamp;
}

TransformSlotKey::TransformSlotKey(Engine& engine) : engine_(engine) {}

// Gives up the claim on the slots; the engine must outlive the key.
TransformSlotKey::~TransformSlotKey() {
    engine_.transformSlotsClaimed_ = false;
}

TransformSlot& TransformSlotKey::operator[](const Transform& t) const {
    return t.slot_;
}

uint64_t TransformSlotKey::NewRound() const {
    // Hierarchy stamps only grow, from above the zero round a new slot starts with.
    return ++engine_.hierarchyStamp_;
}

void TransformSlotKey::Rejournal(Transform& t) const {
    t.Rejournal();
}

void TransformSlotKey::MarkSubtree(Transform& t) const {
    t.TouchSubtree();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Products of rotations drift from unit length, and Rotate feeds the old rotation back in
    // here.
    localRotation_ = q.normalized();
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// Multiplies axis by axis and ignores rotation, so it is only an approximation when a parent with
// unequal scales has rotated children.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return Vector3::Scale(parent_->lossyScale(), localScale_);
}

Transform::WorldPose Transform::worldPose() const {
    // Most colliders sit on a body's root or one below it, and the physics sync asks for
    // their pose at every step: those take the walk below unrolled, the same operations in
    // the same order.
    if (!parent_) return {localPosition_, localRotation_, localScale_};
    if (!parent_->parent_) {
        const Transform& p = *parent_;
        return {p.localRotation_ * Vector3::Scale(p.localScale_, localPosition_) + p.localPosition_,
                p.localRotation_ * localRotation_, Vector3::Scale(p.localScale_, localScale_)};
    }
    // Deeper chains than this are rare enough to take the three walks.
    constexpr size_t kMaxDepth = 32;
    // chain[0] is this transform and chain[depth - 1] the root.
    const Transform* chain[kMaxDepth];
    size_t depth = 0;
    for (const Transform* t = this; t; t = t->parent_) {
        if (depth == kMaxDepth) return {position(), rotation(), lossyScale()};
        chain[depth++] = t;
    }
    // The point goes up from the bottom as TransformPoint takes it; rotation and scale build
    // down from the root as the recursive getters multiply them.
    WorldPose pose{localPosition_, chain[depth - 1]->localRotation_, chain[depth - 1]->localScale_};
    // Starts at the parent: localPosition_ is already in its space, and a transform's own rotation
    // and scale do not move its origin.
    for (size_t i = 1; i < depth; ++i) {
        const Transform& t = *chain[i];
        pose.position =
            t.localRotation_ * Vector3::Scale(t.localScale_, pose.position) + t.localPosition_;
    }
    // The test comes before the decrement, so the unsigned index runs from depth - 2 to 0 without
    // wrapping. Parents stay on the left, as quaternion products do not commute.
    for (size_t i = depth - 1; i-- > 0;) {
        pose.rotation = pose.rotation * chain[i]->localRotation_;
        pose.scale = Vector3::Scale(pose.scale, chain[i]->localScale_);
    }
    return pose;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 local = localRotation_ * Vector3::Scale(localScale_, p) + localPosition_;
    return parent_ ? parent_->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse order: ancestors, then offset, rotation and scale. With
// position 10, scale 2 and no rotation, 3 maps to 16 and (16 - 10) / 2 gives 3 back.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 unrotated = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    // A zero scale has flattened that axis, so its coordinate cannot be recovered; 0 keeps
    // infinities and NaN out.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return Vector3(safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
                   safeDiv(unrotated.z, localScale_.z));
}

// No position is added at any level, so the result does not depend on where the transforms stand.
Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return worldToLocalMatrix().MultiplyVector(v);
}

void Transform::Translate(const Vector3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // Closer than about 1e-6 there is no usable direction, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

// A transform counts as its own child, which lets SetParent refuse it as its own parent.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // A cycle would make every walk up parent_ endless.
    if (parent && parent->IsChildOf(*this)) return false;
    // A destroyed object is freed at the end of the frame; links to it would dangle.
    if (owner_->destroyed_ || (parent && parent->owner_->destroyed_)) return false;
    // Must be read before relinking, since these getters go through parent_.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    if (parent_) {
        std::erase(parent_->children_, this);
        // The old ancestors are stamped now, as they cannot be reached from here once parent_
        // changes.
        parent_->TouchSubtree();
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    ++owner_->engine().hierarchyStamp_;
    if (parent_) parent_->TouchSubtree();
    if (worldPositionStays) {
        // These convert through the new parent. The scale is then divided per axis: world scale 2
        // under a parent scale of 4 becomes 0.5.
        SetPosition(worldPos);
        SetRotation(worldRot);
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
            localScale_ = Vector3(safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                                  safeDiv(worldScale.z, ps.z));
        } else {
            localScale_ = worldScale;
        }
    }
    // Needed even when the local values were kept, since the new parent alone changes the world
    // pose; it also covers the direct writes to localScale_.
    Touch();
    SceneObject& obj = gameObject();
    // Comes after the links and pose are final; a root counts as having an active parent.
    obj.RefreshActivation(parent_ ? parent_->gameObject().activeInHierarchy() : true);
    return true;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    // Removed first, so index refers to the list without this entry: moving a to 1 in a, b, c
    // gives b, a, c.
    std::erase(s, this);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The count is one too high once this entry is removed; the clamp turns it into the end.
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Such parts stay at the current level, so "a//b" equals "a/b" and an empty path returns
        // this transform.
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        // The first child of that name is final: if "b" is missing under it, a second "a" is not
        // tried for "a/b".
        for (Transform* c : current->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// Searches a child's whole subtree before its next sibling, so a deep match can win over a direct
// child; this transform itself is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->gameObject().name() == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

void Transform::DetachChildren() {
    // SetParent erases from children_, which would break a loop running over the list itself.
    const std::vector<Transform*> kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

}  // namespace engine
