#pragma once
// Base of every object the pool hands out or a scene places: weapons, wear, hair, head
// objects, effects, projectiles, loot, body segments and bodies.

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"

namespace tharnvale {

class SubjectEntity : public engine::Component {
public:
    // The pool template this object belongs to, set on the template; -1 when built in code.
    int ID = -1;

    engine::Transform& CashedTransform() const { return transform(); }

    // The pool may call Disable more than once on a returned object, so overrides must be
    // idempotent, and each calls the base.
    virtual void Disable();
    virtual void Enable();
    // Each physics step, for objects registered as moving.
    virtual void FixedMove() {}
    // Lodged in another pooled object only for a while (an effect or an arrow stuck in a
    // body): it goes back to its own pool when its holder is pooled.
    virtual bool ReturnsWithHolder() const { return false; }

    // How many times the object stands on the entity manager's moving list, kept by that
    // list: taking off an object that is not on it (every return of a pooled effect asks)
    // then costs no search.
    int movingListings = 0;
    // Where on that list its listing stood when last seen; the list checks it before
    // trusting it, and searches when it no longer holds or there are more listings.
    size_t movingSlot = 0;

    void VisitFields(engine::FieldVisitor& v) override { v("ID", ID); }
};

}  // namespace tharnvale
