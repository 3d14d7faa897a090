#pragma once
// Runs every enabled Animator of an engine: frame-mode animators after Update, physics-mode
// ones in each physics step. Also keeps the controllers read from assets/animators/ (one
// copy per name, shared) and the hooks that apply to every animator.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/state_hooks.h"
#include "engine/core/engine.h"

namespace engine {

class Animator;

class Animators : public EngineSystem {
public:
    explicit Animators(Engine& engine) : engine_(engine) {}

    // The controller assets/animators/<name>.json, read once; null and a logged error when
    // it is missing or malformed.
    std::shared_ptr<const AnimatorController> Controller(std::string_view name);
    std::shared_ptr<const AnimatorController> LoadController(std::string_view name,
                                                             std::string* error);
    void ForgetControllers() { controllers_.clear(); }
    // The parameters every controller read from now on lists first (see
    // AnimatorController::FromJson); the controllers read before are forgotten when the
    // list differs from the one they were read with.
    void SetLeadingParameters(std::vector<std::string> names) {
        if (names == leadingParameters_) return;
        leadingParameters_ = std::move(names);
        ForgetControllers();
    }

    // Hooks for every animator, keyed like Animator::AddStateHook; the game registers its
    // state behaviours here by the names the controllers list.
    int AddStateHook(std::string key, StateHooks hooks) {
        return hooks_.Add(std::move(key), std::move(hooks));
    }
    bool RemoveStateHook(int id) { return hooks_.Remove(id); }
    const StateHookList& hooks() const { return hooks_; }

    void PhysicsStep() override;
    void AfterUpdate() override;

    // Animators join while enabled.
    void Register(Animator& animator);
    void Unregister(Animator& animator);
    size_t count() const;

private:
    template <class Pick>
    void UpdateAll(Pick pick);

    Engine& engine_;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
    std::vector<std::string> leadingParameters_;
    StateHookList hooks_;
    std::vector<Animator*> animators_;  // registration order; null while removed mid-update
    int updating_ = 0;
    bool holes_ = false;
};

}  // namespace engine
