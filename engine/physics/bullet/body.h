#pragma once
// The Bullet side of one collider. Engine-internal: includes Bullet.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <btBulletCollisionCommon.h>

#include "engine/core/math.h"

namespace engine {
class Collider;
}

namespace engine::physics_detail {

// A sync of a moved body reads the fields below and writes the pose of `object` for each
// collider. They fill the first two cache lines and the pose starts the third, so the sync
// touches those three and nothing else of the collider: not its component, not the entry in
// the broadphase (unless the box must move), not the far end of `object`.
// A sync that only finds the body due in a tree it cannot reach, or already left for later,
// reads the first line alone: the hit boxes and triggers of every moving body meet that at
// each step, from the feet's rays and the controller's moves.
struct alignas(64) ColliderBody {
    // The world's pose stamp when `object` last took its object's pose.
    uint64_t syncedStamp = 0;
    // The world scale `shape` was built for; a different scale rebuilds it.
    Vector3 builtScale = Vector3::zero();
    // The collider's centre at `builtScale` and whether the shape turns with its object, as
    // they were when `shape` was built: every change to either rebuilds the shape.
    Vector3 center = Vector3::zero();
    bool followsRotation = true;
    bool built = false;
    bool warnedBadPose = false;
    // How the shape's broadphase box at a pose follows from its box at its own origin
    // (`localHalf` either way of the centre), so a sync need not read the shape: a box's or
    // a capsule's turns with the pose, a sphere's never turns; any other kind asks the shape.
    enum class Bound : uint8_t { AskShape, Turned, Unturned };
    Bound bound = Bound::AskShape;
    Vector3 localHalf = Vector3::zero();
    // The broadphase entry of `object` and its box, as the broadphase last made or moved it
    // (it tells the world of every change: see LayeredBroadphase::Listener); null while the
    // collider is out of the world.
    btBroadphaseProxy* proxy = nullptr;
    // The broadphase tree `proxy` lies in, so a query's sync can tell at once whether the
    // query could find the body; and the body's place in the world's list of those a sync
    // left behind for that reason (kNotDeferred while it is in none).
    static constexpr uint32_t kNotDeferred = ~0u;
    int32_t tree = 0;
    uint32_t deferredSlot = kNotDeferred;

    btVector3 boxLo{0, 0, 0};
    btVector3 boxHi{0, 0, 0};
    // What `object` collides with; null while the collider has nothing to collide with.
    std::unique_ptr<btCollisionShape> shape;

    // Whether `shapeExtent` is the half size of the shape's own box at the pose `object`
    // holds: set where the sync works that box out (a box, capsule or sphere: the box is the
    // pose's origin less and plus it), cleared whenever the pose or the shape is written, so
    // a reader that finds it set need not ask the shape again.
    bool shapeExtentKnown = false;

private:
    // Up to where `object` begins: its pose then lies on a line of its own.
    [[maybe_unused]] char room_[15] = {};

public:
    btCollisionObject object;
    // See shapeExtentKnown: a controller's gathering reads it for every collider it finds.
    btVector3 shapeExtent{0, 0, 0};

    // Where the pose of `object` lies in the body (after the object's own vtable pointer),
    // and what a sync reads and writes of a body: up to the end of that pose.
    static constexpr size_t kPoseOffset = 128;
    static constexpr size_t kSyncedBytes = kPoseOffset + sizeof(btTransform);
};

// The layout the comment above describes and the sync's prefetch counts on. offsetof is
// well defined here in practice (no virtual bases), though the body is not standard-layout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(alignof(ColliderBody) == 64, "a body starts a cache line");
static_assert(sizeof(ColliderBody) == 512,
              "a body is eight lines; a larger btCollisionObject means counting them again");
static_assert(offsetof(ColliderBody, deferredSlot) + sizeof(uint32_t) <= 64,
              "what a sync reads of a body left for later lies on its first line");
static_assert(offsetof(ColliderBody, boxLo) >= 64 && offsetof(ColliderBody, shape) < 128,
              "the broadphase box and the shape fill the second line");
static_assert(offsetof(ColliderBody, object) + sizeof(void*) == ColliderBody::kPoseOffset,
              "the object's pose starts the third line");
static_assert(ColliderBody::kSyncedBytes == 192, "the pose ends the third line");
#pragma GCC diagnostic pop

inline Collider* ColliderOf(const btCollisionObject* object) {
    return static_cast<Collider*>(object->getUserPointer());
}

}  // namespace engine::physics_detail
