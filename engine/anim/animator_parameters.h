#pragma once
// The parameter values of one animator, laid out like its controller's parameter list.
// Wrong names and kinds are warned about once per animator and parameter, never applied.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"

namespace engine {

class AnimatorParameters {
public:
    // Back to the controller's defaults; triggers unset. `owner` names the animator in
    // warnings.
    void Reset(const AnimatorController* controller, std::string owner);

    // `name` only makes warnings readable; it may be empty when only the id is known.
    void SetFloat(int id, std::string_view name, float value);
    void SetFloatDamped(int id, std::string_view name, float value, float dampTime,
                        float deltaTime);
    float GetFloat(int id, std::string_view name) const;
    void SetInt(int id, std::string_view name, int value);
    int GetInt(int id, std::string_view name) const;
    // Bools and triggers: a trigger reads true while it is set.
    void SetBool(int id, std::string_view name, bool value);
    bool GetBool(int id, std::string_view name) const;
    void SetTrigger(int id, std::string_view name, bool set);

    bool Has(int id) const { return controller_ && controller_->FindParameter(id) >= 0; }

    // Direct access by parameter index, for the state machine.
    float FloatAt(int index) const { return values_[static_cast<size_t>(index)].f; }
    int IntAt(int index) const { return values_[static_cast<size_t>(index)].i; }
    bool BoolAt(int index) const { return values_[static_cast<size_t>(index)].b; }
    AnimatorParameterType TypeAt(int index) const {
        return values_[static_cast<size_t>(index)].type;
    }
    void ClearTriggerAt(int index) { values_[static_cast<size_t>(index)].b = false; }

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;  // damped floats carry their speed between calls
        AnimatorParameterType type = AnimatorParameterType::Float;
    };
    // Index of a parameter of that kind, or -1 after a (single) warning.
    int Resolve(int id, std::string_view name, AnimatorParameterType want, bool triggerToo) const;
    // The same, from the ids already found when it can be.
    int IndexOf(int id, std::string_view name, AnimatorParameterType want, bool triggerToo) const;
    void WarnOnce(int id, const std::string& message) const;

    const AnimatorController* controller_ = nullptr;
    std::string owner_;
    std::vector<Value> values_;
    mutable std::vector<int> warned_;
    // Ids already found, by a few bits of each: the moves write the same few parameters of
    // every animator at every step, and searching the controller's sorted ids for each was
    // most of what a write cost. Only ids the controller has are kept; Reset forgets them.
    struct Found {
        int id = 0;
        int index = -1;  // none yet
    };
    static constexpr size_t kFoundSlots = 16;
    static size_t SlotOf(int id) {
        return (static_cast<uint32_t>(id) * 0x9E3779B1u) >> 28;  // the top 4 bits
    }
    mutable std::array<Found, kFoundSlots> found_{};
};

}  // namespace engine
