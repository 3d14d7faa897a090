#pragma once
// The room every transform keeps for one system above the engine, and the key that opens it.
// Owner: the engine makes no sense of a slot; it hands the slots of its transforms to one
// system at a time (Engine::ClaimTransformSlots), which keeps what it works out per
// transform there (the physics world: its colliders' bookkeeping) and owns every slot for as
// long as it holds the key. A second claim while a key is out is a fault of the program.
// Validity: a slot starts all zero with its transform and goes with it. Nothing clears the
// slots when a key goes, so a holder tells its own notes from a former holder's (or from
// those of an earlier round of its own) by the round it stamped them with (NewRound).

#include <cstdint>

namespace engine {

class Engine;
class Transform;

struct TransformSlot {
    // How many things the holder keeps on this transform itself: a holder walking a subtree
    // looks up only the transforms that carry some.
    uint32_t count = 0;
    // What the holder worked out for this transform, meaningful only while `round` is the
    // holder's current one.
    void* note = nullptr;
    uint64_t round = 0;
};

class TransformSlotKey {
public:
    ~TransformSlotKey();
    TransformSlotKey(const TransformSlotKey&) = delete;
    TransformSlotKey& operator=(const TransformSlotKey&) = delete;

    // Slots stay the holder's to change through a transform it may only read.
    TransformSlot& operator[](const Transform& t) const;
    // A value no earlier round of this engine's slots took: a note stamped with it passes for
    // no note made before.
    uint64_t NewRound() const;
    // Puts `t` back in the engine's journal of moved transforms without a new change stamp:
    // the holder left something of it for its next visit.
    void Rejournal(Transform& t) const;
    // Gives `t` and every transform above it a new subtree stamp: what the holder keeps below
    // them changed.
    void MarkSubtree(Transform& t) const;

private:
    friend class Engine;
    explicit TransformSlotKey(Engine& engine);
    Engine& engine_;
};

}  // namespace engine
