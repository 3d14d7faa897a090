#pragma once
// Code that runs when an animator enters, updates or leaves a state: the stand-in for
// behaviours attached to states. A hook is registered under a key, and runs for every
// state whose name, "Layer.State" path, tag or listed behaviour name equals the key.

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_types.h"

namespace engine {

class Animator;

using StateHook = std::function<void(Animator&, const AnimatorStateInfo&, int layerIndex)>;

struct StateHooks {
    StateHook onEnter = nullptr;
    StateHook onUpdate =
        nullptr;  // each animator update while the state plays, blending ones included
    StateHook onExit = nullptr;
};

// A list of keyed hooks with stable ids; removal by id is safe while hooks run.
class StateHookList {
public:
    int Add(std::string key, StateHooks hooks);
    bool Remove(int id);
    bool empty() const { return entries_.empty(); }
    // Grows on every change, so callers can tell when a cached match went stale.
    int version() const { return version_; }

    static bool Matches(int keyHash, const AnimatorState& state);
    bool AnyMatch(const AnimatorState& state) const;
    // Copies of the hooks that match, in registration order: a hook may change the list.
    void Collect(const AnimatorState& state, std::vector<StateHooks>& out) const;

private:
    struct Entry {
        int id;
        int keyHash;
        StateHooks hooks;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
    int version_ = 0;
};

}  // namespace engine
