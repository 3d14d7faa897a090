/*
 * Keeps hooks under hashed keys and finds those that apply to a state by comparing each key's hash
 * with the hashes the state carries. Adding and removing both raise the version, which tells
 * callers to match again.
 */
#include "engine/anim/state_hooks.h"

#include <algorithm>

namespace engine {

int StateHookList::Add(std::string key, StateHooks hooks) {
    const int id = nextId_++;
    entries_.push_back({id, NameHash(key), std::move(hooks)});
    ++version_;
    return id;
}

bool StateHookList::Remove(int id) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    // An unknown id leaves the version alone, so matches cached by callers stay valid.
    if (it == entries_.end()) return false;
    entries_.erase(it);
    ++version_;
    return true;
}

bool StateHookList::Matches(int keyHash, const AnimatorState& state) {
    if (keyHash == state.nameHash || keyHash == state.fullPathHash) return true;
    if (!state.tag.empty() && keyHash == state.tagHash) return true;
    return std::find(state.behaviourHashes.begin(), state.behaviourHashes.end(), keyHash) !=
           state.behaviourHashes.end();
}

bool StateHookList::AnyMatch(const AnimatorState& state) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return Matches(e.keyHash, state); });
}

// Appends without clearing out first, so hooks from several lists or states can be gathered in one
// vector.
void StateHookList::Collect(const AnimatorState& state, std::vector<StateHooks>& out) const {
    for (const Entry& e : entries_)
        if (Matches(e.keyHash, state)) out.push_back(e.hooks);
}

}  // namespace engine
