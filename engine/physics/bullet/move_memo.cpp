/*
 * Keep copies a finished move's inputs, gathered colliders and answer; Matches compares a new
 * gathering with that copy, and only once it returns true do center() and flags() answer the new
 * move.
 */
#include "engine/physics/bullet/move_memo.h"

#include <cstring>

namespace engine::physics_detail {

namespace {

// The three coordinates only: the fourth lane of a btVector3 is not kept alike everywhere.
bool SameBits(const btVector3& a, const btVector3& b) {
    // Bits, not values: 0.0 and -0.0 differ, which costs a needless sweep at most.
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

bool SameBits(const btTransform& a, const btTransform& b) {
    return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
           SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

}  // namespace

bool MoveMemo::Matches(const MoveInputs& inputs, const CapsuleSweeper& sweeper) const {
    // Equal counts also hold the loop below to entries the last Keep wrote; those past count_ may
    // be older.
    if (!kept_ || !sweeper.keptToGathered() || sweeper.gatheredCount() != count_ ||
        std::memcmp(&inputs, &inputs_, sizeof(MoveInputs)) != 0)
        return false;
    for (size_t i = 0; i < count_; ++i) {
        const Met& m = met_[i];
        const btCollisionObject& object = sweeper.gathered(i);
        // The kept pointer is compared but never followed, so an object destroyed since is not
        // read through it.
        if (&object != m.object || !SameBits(object.getWorldTransform(), m.pose) ||
            !SameBits(sweeper.gatheredLo(i), m.lo) || !SameBits(sweeper.gatheredHi(i), m.hi))
            return false;
    }
    return true;
}

void MoveMemo::Keep(const MoveInputs& inputs, const CapsuleSweeper& sweeper, const Vector3& center,
                    CollisionFlags flags) {
    // A move that looked past the gathering also drops the answer kept before it.
    kept_ = sweeper.keptToGathered();
    if (!kept_) return;
    inputs_ = inputs;
    count_ = sweeper.gatheredCount();
    for (size_t i = 0; i < count_; ++i) {
        const btCollisionObject& object = sweeper.gathered(i);
        met_[i] = {&object, object.getWorldTransform(), sweeper.gatheredLo(i),
                   sweeper.gatheredHi(i)};
    }
    center_ = center;
    flags_ = flags;
}

}  // namespace engine::physics_detail
