/*
 * Keeps one value record per controller parameter and serves typed reads and writes by id. The
 * accessors ask IndexOf for a position, which tries a small table of recent finds and otherwise
 * falls back to Resolve, where the controller is searched, the table filled and mismatches warned
 * about. A position is valid both in the controller's parameter list and in values_, because Reset
 * builds the one from the other in order. An id that doesn't resolve makes writes do nothing and
 * reads return zero or false.
 */
#include "engine/anim/animator_parameters.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {
namespace {

// The article is part of the text because Resolve splices it into a sentence: "parameter 'Speed'
// is a Float, not an Int".
const char* KindName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "a Float";
        case AnimatorParameterType::Int:
            return "an Int";
        case AnimatorParameterType::Bool:
            return "a Bool";
        case AnimatorParameterType::Trigger:
            return "a Trigger";
    }
    return "?";
}

}  // namespace

void AnimatorParameters::Reset(const AnimatorController* controller, std::string owner) {
    controller_ = controller;
    owner_ = std::move(owner);
    values_.clear();
    warned_.clear();
    // Cached indices point into the old list, so they must go even when the new controller is
    // null; otherwise IndexOf could index the emptied values_.
    found_.fill(Found{});
    if (!controller) return;
    values_.reserve(controller->parameters().size());
    for (const AnimatorParameter& p : controller->parameters()) {
        Value v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // Triggers share b with bools, so the kind is checked here to keep a trigger with a true
        // default from starting out set.
        v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
        v.type = p.type;
        values_.push_back(v);
    }
}

void AnimatorParameters::WarnOnce(int id, const std::string& message) const {
    // Keyed by id alone: after one message an id stays silent until Reset, even if a later call
    // fails for another reason.
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    Log::Warning("Animator on '" + owner_ + "': " + message);
}

int AnimatorParameters::Resolve(int id, std::string_view name, AnimatorParameterType want,
                                bool triggerToo) const {
    auto label = [&] {
        return name.empty() ? "with id " + std::to_string(id) : "'" + std::string(name) + "'";
    };
    if (!controller_) {
        WarnOnce(id, "no controller, so no parameter " + label());
        return -1;
    }
    const int index = controller_->FindParameter(id);
    // A miss is not cached, so an unknown id searches the controller again on each call; just the
    // message is held back.
    if (index < 0) {
        WarnOnce(id, "no parameter " + label());
        return -1;
    }
    // Stored before the kind check, since the id is valid even if this caller wants the wrong
    // kind. Whatever id held the slot before is pushed out and will be searched for again when
    // next used.
    found_[SlotOf(id)] = {id, index};
    const AnimatorParameterType type = controller_->parameters()[static_cast<size_t>(index)].type;
    if (type != want && !(triggerToo && type == AnimatorParameterType::Trigger)) {
        WarnOnce(id, "parameter " + label() + " is " + KindName(type) + ", not " + KindName(want));
        return -1;
    }
    return index;
}

inline int AnimatorParameters::IndexOf(int id, std::string_view name, AnimatorParameterType want,
                                       bool triggerToo) const {
    // Different ids can share a slot, so the stored id must match. The index test matters too: an
    // empty slot holds id 0 and would otherwise pass for a find of id 0.
    const Found& found = found_[SlotOf(id)];
    if (found.index >= 0 && found.id == id) {
        const AnimatorParameterType type = values_[static_cast<size_t>(found.index)].type;
        if (type == want || (triggerToo && type == AnimatorParameterType::Trigger))
            return found.index;
    }
    // Not found yet, pushed out by another id, or the wrong kind (which warns).
    return Resolve(id, name, want, triggerToo);
}

void AnimatorParameters::SetFloat(int id, std::string_view name, float value) {
    const int i = IndexOf(id, name, AnimatorParameterType::Float, false);
    if (i < 0) return;
    values_[static_cast<size_t>(i)].f = value;
    // Drops the speed left by earlier damping, so a later SetFloatDamped starts from rest at the
    // new value.
    values_[static_cast<size_t>(i)].velocity = 0.0f;
}

void AnimatorParameters::SetFloatDamped(int id, std::string_view name, float value, float dampTime,
                                        float deltaTime) {
    const int i = IndexOf(id, name, AnimatorParameterType::Float, false);
    if (i < 0) return;
    Value& v = values_[static_cast<size_t>(i)];
    // No damping time left means the value arrives now, not a hair's breadth short of it.
    if (!(dampTime > 0.0f)) {
        v.f = value;
        v.velocity = 0.0f;
        return;
    }
    v.f = Mathf::SmoothDamp(v.f, value, v.velocity, dampTime, Mathf::Infinity, deltaTime);
}

float AnimatorParameters::GetFloat(int id, std::string_view name) const {
    const int i = IndexOf(id, name, AnimatorParameterType::Float, false);
    // A failed lookup looks the same as a stored zero; Has tells whether the id exists.
    return i < 0 ? 0.0f : values_[static_cast<size_t>(i)].f;
}

void AnimatorParameters::SetInt(int id, std::string_view name, int value) {
    const int i = IndexOf(id, name, AnimatorParameterType::Int, false);
    if (i >= 0) values_[static_cast<size_t>(i)].i = value;
}

int AnimatorParameters::GetInt(int id, std::string_view name) const {
    const int i = IndexOf(id, name, AnimatorParameterType::Int, false);
    return i < 0 ? 0 : values_[static_cast<size_t>(i)].i;
}

void AnimatorParameters::SetBool(int id, std::string_view name, bool value) {
    const int i = IndexOf(id, name, AnimatorParameterType::Bool, false);
    if (i >= 0) values_[static_cast<size_t>(i)].b = value;
}

bool AnimatorParameters::GetBool(int id, std::string_view name) const {
    // Passing true accepts triggers as well. SetBool passes false, so a trigger can be read as a
    // bool but not written as one.
    const int i = IndexOf(id, name, AnimatorParameterType::Bool, true);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

void AnimatorParameters::SetTrigger(int id, std::string_view name, bool set) {
    const int i = IndexOf(id, name, AnimatorParameterType::Trigger, false);
    if (i >= 0) values_[static_cast<size_t>(i)].b = set;
}

}  // namespace engine
