#pragma once
// Moves an upright capsule through the world for a character controller: sweeps, pushing
// out of overlaps, and a look at the surface under a contact. Only what the controller may
// collide with counts: solid colliders on layers the matrix lets meet it, not the
// controller's own object or anything below it in the hierarchy. Engine-internal.

#include <array>
#include <cstddef>
#include <cstdint>

#include <btBulletCollisionCommon.h>

#include "engine/core/math.h"
#include "engine/physics/bullet/upright_capsule_cast.h"

namespace engine {
class Collider;
}

namespace engine::physics_detail {

class World;

class CapsuleSweeper {
public:
    // `straight` is the length of the capsule's cylinder, between its end spheres.
    CapsuleSweeper(World& world, const Collider& self, float radius, float straight);

    struct Hit {
        bool hit = false;
        float distance = 0.0f;  // how far the centre travels before touching
        Vector3 normal;         // out of the touched surface
        Vector3 point;
        const btCollisionObject* object = nullptr;
    };
    // The first contact when the capsule centred at `from` moves by `motion`. Contacts that
    // the motion leaves or only grazes do not stop it.
    Hit Sweep(const Vector3& from, const Vector3& motion) const;
    // Where the capsule centred at `center` ends up once pushed out of what it overlaps.
    Vector3 Depenetrate(const Vector3& center) const;
    // The normal of the face just under a contact: a capsule resting on a step's edge
    // touches it at an angle, yet stands on the flat top. Falls back to the contact normal.
    Vector3 SurfaceNormal(const Hit& hit, const Vector3& center) const;

    bool Blocks(const Collider& other) const;
    bool Blocks(const btBroadphaseProxy& other) const;

    // Looks once for what may block the capsule centred at `center` moving no further than
    // `reach` in any direction: the sweeps and pushes of one move that stay inside that box
    // look only at what it found, not at the world. Those that leave it, or a box holding
    // more than a few candidates, ask the world as before.
    void Gather(const Vector3& center, float reach);

    // Whether a gathering was made and every sweep and push since looked only at what it
    // found: what the move met is then all in the list below.
    bool keptToGathered() const { return gathered_ && !leftGathered_; }
    // What the gathering found, in the order it found them, each with the box a sweep
    // looks at it within.
    size_t gatheredCount() const { return gathered_ ? nearCount_ : 0; }
    const btCollisionObject& gathered(size_t i) const { return *near_[i].object; }
    const btVector3& gatheredLo(size_t i) const { return nearBounds_[i].lo; }
    const btVector3& gatheredHi(size_t i) const { return nearBounds_[i].hi; }
    static constexpr size_t kMaxNear = 32;

private:
    // Whether a box lies within what was gathered, so the gathered candidates stand for the
    // world there.
    bool Covers(const btVector3& lo, const btVector3& hi) const;
    // Hands `visit` each gathered candidate whose box meets lo..hi, in the order they were
    // gathered, until it returns false.
    template <class Visit>
    void VisitNear(const btVector3& lo, const btVector3& hi, Visit&& visit) const;

    // The broadphase trees of what may block the capsule.
    uint64_t Trees() const;

    World& world_;
    const Collider& self_;
    btCapsuleShape shape_;
    // The capsule's box where it stands at the origin: every sweep moves it to both ends.
    btVector3 ownLo_, ownHi_;
    // The box round each candidate's shape where it stands (not its broadphase box, which
    // leaves room for moving), apart from the rest so the cull reads them side by side.
    struct Bounds {
        btVector3 lo, hi;
    };
    // Its form is made when a sweep or a push first meets it: most candidates never are.
    struct Near {
        const btCollisionObject* object;
        bool formed;
        UprightForm form;
    };
    const UprightForm& FormOf(Near& near) const;
    // Where the capsule started touching a body Bullet's cast answers, and the stop Bullet
    // gave there: a capsule stopped against a body sweeps from the same place again and again
    // in one move (see Cast). The latest few are kept.
    struct Touch {
        const btCollisionObject* object;
        btVector3 at, normal, point;
    };
    static constexpr size_t kMaxTouches = 8;
    mutable std::array<Touch, kMaxTouches> touches_;
    mutable size_t touchesMade_ = 0;
    const Touch* TouchAt(const btCollisionObject& object, const btVector3& at) const;
    class Cast;
    struct SweepWalk;
    // Left unset until a gathering fills them: a sweeper lives for one move, and clearing
    // room for every candidate it might meet would cost more than most of its sweeps.
    std::array<Bounds, kMaxNear> nearBounds_;
    mutable std::array<Near, kMaxNear> near_;
    size_t nearCount_ = 0;
    bool gathered_ = false;
    mutable bool leftGathered_ = false;
    btVector3 nearLo_{0, 0, 0}, nearHi_{0, 0, 0};
};

}  // namespace engine::physics_detail
