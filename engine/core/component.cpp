/*
 * Connects a component to its object and, through that, to the engine. SetEnabled stores the flag
 * and has the engine activate or deactivate the component, while the routine calls go to the
 * engine's scheduler with this component's own routines_ list.
 */
#include "engine/core/component.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
const std::string& Component::name() const {
    return object_->name();
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && object_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value || destroyed_) return;
    enabled_ = value;
    // While the object is suspended or inactive only the flag changes; the engine is not called.
    if (!object_ || object_->suspended_ || !object_->activeInHierarchy()) return;
    Engine& engine = object_->engine();
    if (value)
        engine.ActivateComponent(*this);
    else
        engine.DeactivateComponent(*this);
}

const char* Component::TypeName() const {
    return ComponentRegistry::NameOf(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // enabled_ is not tested here, so a disabled component on an active object can still start
    // routines.
    if (destroyed_ || !object_ || !object_->activeInHierarchy()) {
        Log::Warning("Routine not started: object '" + (object_ ? object_->name() : std::string()) +
                     "' is inactive");
        return {};
    }
    return object_->engine().routines().Start(this, std::move(routine), routines_);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (!handle) return;
    // Handles are matched by owner, so one component cannot stop another's routine through this
    // call.
    if (handle.owner() != this) {
        Log::Warning("StopRoutine called on a component that does not run that routine");
        return;
    }
    object_->engine().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    // Every deactivation asks, and most components never started one.
    if (object_ && !routines_.empty()) object_->engine().routines().StopAll(routines_);
}

void Component::VisitFields(FieldVisitor&) {}

}  // namespace engine
