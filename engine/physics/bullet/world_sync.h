#pragma once
// The collider sync: how the world brings its colliders' Bullet bodies to their objects'
// poses. The functions are World's (World::Sync, SyncBut, SyncFor and the private ones
// they call, all in world_sync.cpp); what they keep between calls is here.
// Engine-internal: includes Bullet.
//
// The invariant, once:
// - A collider is current when its body's `syncedStamp` is at least the newest change stamp
//   on the way from its transform up to the root (ChainStamp): its body then holds the pose,
//   the shape for the world scale and a broadphase box that holds the shape.
// - It is due when a transform on that way changed since. A due collider is found in one of
//   two places: in the engine's journal of moved transforms (Engine::movedTransforms) until a
//   sync reads the journal; after that, in `deferred`, if that sync left it.
// - A sync leaves a due collider only when it lies in a broadphase tree the caller cannot
//   find: it then waits in `deferred`, in the list of its tree, its body's `deferredSlot`
//   says where, and the tree's bit is set in `deferredTrees`. The one other collider a sync
//   leaves is one of SyncBut's mover: its transform goes back into the journal
//   (TransformSlotKey::Rejournal), and the world's `syncedStamp` stays behind until it is read.
// - A query is promised that every collider in the trees its filter may reach is current
//   when it looks; the colliders of other trees may still stand at an older pose, and the
//   next sync that may reach them brings them first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/bullet/body.h"
#include "engine/physics/bullet/layered_broadphase.h"

namespace engine {
class Collider;
}

namespace engine::physics_detail {

// The newest change stamp on the way from the transform up to its root: a collider is out
// of date exactly when this passed the stamp it was last posed at.
uint64_t ChainStamp(const Transform& t);

// A watched collider as a sync meets it: with its body and transform at hand, so the sync of
// a moved body reads them without going through its object.
struct Watched {
    static constexpr int32_t kTreeUnknown = -1;
    Collider* collider;
    ColliderBody* body;
    const Transform* transform;
    // In a subtree list: the body's tree and the round of that tree's deferred list the body
    // was last seen waiting in, so a sync that cannot reach the tree finds the body left for
    // later without reading it (every moving body's triggers, at every move of another
    // body). Holds while no body's entry changed tree (see ColliderSync::entryChanges).
    int32_t tree = kTreeUnknown;
    uint32_t deferredRound = 0;
};

// The colliders under one moved transform, so a body that moves at every step is not walked
// bone by bone at every query; the list holds while its transform's subtree stamp stays (a
// collider put on or taken off below it, a child added or taken away). What the entries
// know of their bodies holds while `entryChanges` stays.
struct Subtree {
    uint64_t stamp = 0;
    uint64_t entryChanges = 0;
    std::vector<Watched> colliders;
};

// The basis a sync last built from a world rotation, with that rotation: the hit boxes and
// volumes hanging off one body turn with it to the bit, so all but the first of them take
// the basis already built.
struct BuiltBasis {
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // A pose this far has none: the first always builds.
    Quaternion rotation{kNaN, kNaN, kNaN, kNaN};
    btMatrix3x3 basis;
};

// What the sync keeps between calls.
struct ColliderSync {
    explicit ColliderSync(uint64_t firstNoteRound) : noteRound(firstNoteRound) {
        deferredRounds.fill(1);  // above every entry's 0
    }

    // The engine's pose stamp when the journal was last read whole.
    uint64_t syncedStamp = 0;
    uint64_t layerStamp = 0;  // the engine's, when the entries last took their layers
    std::unordered_map<const Transform*, Subtree> under;
    // Transforms note the entry of `under` they were last given (in their TransformSlot); a
    // note holds while its round is this one, which changes when `under` is cleared, and no
    // other world (in this engine or another) ever had the same round.
    uint64_t noteRound;
    static constexpr size_t kMaxKeptSubtrees = 4096;
    std::vector<const Transform*> walk;  // reused by World::CollidersUnder
    // Moved colliders a query's sync left out, the query being unable to find them (the
    // feet's rays never meet the hit boxes the animation has just moved), by tree. An entry
    // whose collider left the world has a null collider.
    std::array<std::vector<Watched>, LayeredBroadphase::kTrees> deferred;
    uint64_t deferredTrees = 0;
    // Counts each tree's lists brought up to date: an entry that saw its body waiting in an
    // earlier round knows nothing any more.
    std::array<uint32_t, LayeredBroadphase::kTrees> deferredRounds{};
    // Counts the bodies that gained, lost or changed their broadphase entry's tree (or left
    // a deferred list other than by its round's end).
    uint64_t entryChanges = 0;
    BuiltBasis builtBasis;  // for the syncs' World::PoseBody

    // Whether `w`'s list knows its body waits already in a tree outside `trees`.
    bool KnownDeferred(const Watched& w, uint64_t trees) const {
        return w.tree != Watched::kTreeUnknown && ((trees >> w.tree) & 1u) == 0 &&
               w.deferredRound == deferredRounds[static_cast<size_t>(w.tree)];
    }
};

}  // namespace engine::physics_detail
