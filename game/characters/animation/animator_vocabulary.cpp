/*
 * Keeps the names and kinds that character animation relies on and checks a controller against
 * them. CheckCharacterController goes through parameters, then layers, then the on-fire tag and
 * the transitions leading to it, gathering one line per lack instead of stopping at the first. It
 * returns early when there is no layer or no tagged state, since the later stages would have
 * nothing to search. The lists are function-local statics, built on first use and handed out by
 * reference for the rest of the program.
 */
#include "game/characters/animation/animator_vocabulary.h"

#include "engine/anim/animator_controller.h"
#include "engine/anim/animators.h"
#include "engine/core/engine.h"
#include "engine/core/name_hash.h"

namespace tharnvale {

using engine::AnimatorParameterType;

// The sequence matters, because UseHotParameterOrder passes it on as the leading order. Each name
// also stands in CharacterAnimatorParameters, so a rename has to be made in both lists.
const std::vector<std::string>& HotAnimatorParameters() {
    static const std::vector<std::string> names = {"STATE", "VERTICAL", "HORIZONTAL",
                                                   "VELOCITY_MOVEMENT"};
    return names;
}

void UseHotParameterOrder(engine::Engine& engine) {
    engine.System<engine::Animators>().SetLeadingParameters(HotAnimatorParameters());
}

// Lookups hash the exact text, so spaces, letter case and odd spellings are part of each name and
// must match the controller. The specs hold string views, so a name added here needs storage that
// outlives the list, as a literal has.
const std::vector<AnimatorParameterSpec>& CharacterAnimatorParameters() {
    static const std::vector<AnimatorParameterSpec> params = {
        {"FLOAT_STATE", AnimatorParameterType::Float},
        {"STATE", AnimatorParameterType::Int},
        {"VERTICAL", AnimatorParameterType::Float},
        {"HORIZONTAL", AnimatorParameterType::Float},
        {"VELOCITY_MOVEMENT", AnimatorParameterType::Float},
        {"ROLL", AnimatorParameterType::Trigger},
        {"VERTICAL_DODGE", AnimatorParameterType::Int},
        {"HORIZONTAL_DODGE", AnimatorParameterType::Int},
        {"FALLING", AnimatorParameterType::Trigger},
        {"LANDING", AnimatorParameterType::Trigger},
        {"HARD_LANDING", AnimatorParameterType::Trigger},
        {"OPEN_DOOR", AnimatorParameterType::Trigger},
        {"Weapon_Equip", AnimatorParameterType::Trigger},
        {"ATTACK", AnimatorParameterType::Trigger},
        {"PARRY", AnimatorParameterType::Trigger},
        {"ATTACK COMBO NUM", AnimatorParameterType::Int},
        {"ATTACK SPRINT", AnimatorParameterType::Trigger},
        {"ATTACK DODGE", AnimatorParameterType::Trigger},
        {"DISBALANCE_FORWARD", AnimatorParameterType::Trigger},
        {"DISBALANCE", AnimatorParameterType::Trigger},
        {"RESTORE_BALANCE", AnimatorParameterType::Trigger},
        {"WALL BREAK", AnimatorParameterType::Trigger},
        {"DEATH", AnimatorParameterType::Trigger},
        {"RESSURECTION", AnimatorParameterType::Trigger},
        {"SPELL REALISED", AnimatorParameterType::Bool},
        {"SEALED SPELL", AnimatorParameterType::Trigger},
        {"SSPELL NUMBER", AnimatorParameterType::Int},
        {"ForceRes", AnimatorParameterType::Trigger},
        {"Healing_Grass", AnimatorParameterType::Trigger},
        {"Mage_Forward_Walk", AnimatorParameterType::Trigger},
        {"Mage_Self_Walk", AnimatorParameterType::Trigger},
        {"Sit", AnimatorParameterType::Trigger},
        {"Stomp", AnimatorParameterType::Trigger},
        {"DualSword_One", AnimatorParameterType::Trigger},
        {"DualSword_Two", AnimatorParameterType::Trigger},
        {"LowSwordSlash", AnimatorParameterType::Trigger},
        {"LargeSwordSlash", AnimatorParameterType::Trigger},
        {"BigSwordSlash", AnimatorParameterType::Trigger},
        {"Bow", AnimatorParameterType::Trigger},
        {"DaggerStabling", AnimatorParameterType::Trigger},
        {"ShieldBash", AnimatorParameterType::Trigger},
        {"LargeGreatSwordSlash", AnimatorParameterType::Trigger},
        {"BigGreatSwordSlash", AnimatorParameterType::Trigger},
        {kParamWantChangeAngle, AnimatorParameterType::Bool},
        {kParamAngleComparison, AnimatorParameterType::Float},
        {kParamFrameLayerSync, AnimatorParameterType::Float},
    };
    return params;
}

// Each name here must also be in CharacterAnimatorParameters: the check passes over a trigger it
// cannot find, relying on the parameter stage to have reported it.
const std::vector<std::string_view>& OnFireTriggers() {
    static const std::vector<std::string_view> triggers = {
        "ATTACK", "ATTACK SPRINT", "ATTACK DODGE", "PARRY", "Healing_Grass"};
    return triggers;
}

namespace {

// True when one of these transitions goes directly to a state tagged onFireTag and has an If
// condition on param. A route through an untagged state in between does not count.
bool UsesParameter(const std::vector<engine::AnimatorTransition>& transitions, int param,
                   const engine::AnimatorLayer& layer, int onFireTag) {
    for (const auto& t : transitions) {
        // The destination is used as an index below, so a value such as -1, or 12 in a layer of 12
        // states, has to be skipped first.
        if (t.destination < 0 || t.destination >= static_cast<int>(layer.states.size())) continue;
        if (layer.states[t.destination].tagHash != onFireTag) continue;
        for (const auto& c : t.conditions)
            if (c.parameter == param && c.mode == engine::AnimatorConditionMode::If) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> CheckCharacterController(const engine::AnimatorController& controller) {
    std::vector<std::string> missing;
    for (const auto& wanted : CharacterAnimatorParameters()) {
        const int index = controller.FindParameter(engine::NameHash(wanted.name));
        // A parameter of the wrong kind gives the same line as an absent one: ATTACK declared as a
        // Bool is reported as "parameter ATTACK (Trigger)".
        if (index < 0 || controller.parameters()[index].type != wanted.type)
            missing.push_back("parameter " + std::string(wanted.name) + " (" +
                              AnimatorParameterTypeName(wanted.type) + ")");
    }
    const int layers = static_cast<int>(controller.layers().size());
    // Layers are checked by count alone, so a controller with 3 of them yields "layer 3" and
    // "layer 4", and one with 5 or more yields nothing.
    for (int layer = layers; layer < kCharacterLayerCount; ++layer)
        missing.push_back("layer " + std::to_string(layer));
    if (layers == 0) return missing;

    const engine::AnimatorLayer& base = controller.layers()[kBaseLayer];
    const int onFire = engine::NameHash(kTagOnFire);
    bool anyOnFire = false;
    for (const auto& state : base.states) anyOnFire = anyOnFire || state.tagHash == onFire;
    // With no tagged state each trigger would fail for the same cause, so one tag line stands for
    // them all.
    if (!anyOnFire) {
        missing.push_back("tag " + std::string(kTagOnFire));
        return missing;
    }
    for (std::string_view trigger : OnFireTriggers()) {
        const int param = controller.FindParameter(engine::NameHash(trigger));
        if (param < 0) continue;  // already reported as a missing parameter
        // A trigger passes if a single transition fits, from any state or from one particular
        // state; this does not show that it works from every state.
        bool found = UsesParameter(base.anyStateTransitions, param, base, onFire);
        for (const auto& state : base.states)
            found = found || UsesParameter(state.transitions, param, base, onFire);
        if (!found)
            missing.push_back(std::string(kTagOnFire) + " state for trigger " +
                              std::string(trigger));
    }
    return missing;
}

}  // namespace tharnvale
