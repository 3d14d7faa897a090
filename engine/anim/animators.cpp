/*
 * Caches controllers by name and advances the registered animators. PhysicsStep and AfterUpdate
 * both run UpdateAll with a callback that picks the animators whose mode belongs to that phase and
 * gives their time step. Advancing an animator may register or unregister others, so the list is
 * not shortened while a loop runs: updating_ counts the running loops and holes_ records that
 * nulls were left behind.
 */
#include "engine/anim/animators.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {

std::shared_ptr<const AnimatorController> Animators::Controller(std::string_view name) {
    std::string error;
    auto controller = LoadController(name, &error);
    if (!controller) Log::Error(error);
    return controller;
}

std::shared_ptr<const AnimatorController> Animators::LoadController(std::string_view name,
                                                                    std::string* error) {
    // A cached controller is returned without touching *error.
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    auto controller = AnimatorController::Load(engine_.assets(), name, error, leadingParameters_);
    // Failures are not remembered, so the next request for the name tries to load it again.
    if (controller) controllers_.emplace(std::string(name), controller);
    return controller;
}

void Animators::Register(Animator& animator) {
    // Registering twice is harmless: a second entry would advance the animator twice per update.
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void Animators::Unregister(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    if (updating_ > 0) {
        *it = nullptr;  // the running loop indexes the list; close the gap afterwards
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

// Skips the nulls that Unregister leaves during a loop.
size_t Animators::count() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](const Animator* a) { return a; }));
}

template <class Pick>
void Animators::UpdateAll(Pick pick) {
    ++updating_;
    // Animators enabled during the loop wait for the next one.
    const size_t n = animators_.size();
    // Goes by index because a Register during Advance may reallocate the vector, which would
    // invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        float dt = 0.0f;
        if (pick(*a, &dt)) a->Advance(dt);
    }
    // Only the outermost loop closes the gaps; a nested one would shift entries under the loop
    // still running around it.
    if (--updating_ == 0 && holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

void Animators::PhysicsStep() {
    const float step = engine_.time().fixedDeltaTime;
    UpdateAll([step](const Animator& a, float* dt) {
        *dt = step;
        return a.updateMode == AnimatorUpdateMode::AnimatePhysics;
    });
}

void Animators::AfterUpdate() {
    const TimeState& time = engine_.time();
    UpdateAll([&time](const Animator& a, float* dt) {
        switch (a.updateMode) {
            case AnimatorUpdateMode::Normal:
                *dt = time.deltaTime;
                return true;
            case AnimatorUpdateMode::UnscaledTime:
                *dt = time.unscaledDeltaTime;
                return true;
            case AnimatorUpdateMode::AnimatePhysics:
                return false;
        }
        // Reached only by a value outside the enum; such an animator is not advanced.
        return false;
    });
}

}  // namespace engine
