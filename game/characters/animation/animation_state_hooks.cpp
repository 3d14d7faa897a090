/*
 * Registers the callbacks that animation states run on entry or update: two blend the arm layers'
 * weights with tweens, and one copies the state's time into a float parameter.
 * RegisterAnimationStateHooks only asks the engine for the CharacterAnimationHooks system, whose
 * constructor does the registering.
 */
#include "game/characters/animation/animation_state_hooks.h"

#include "engine/anim/animator.h"
#include "engine/anim/animators.h"
#include "engine/core/engine.h"
#include "engine/tween/tweens.h"
#include "game/characters/animation/animator_vocabulary.h"

namespace tharnvale {

namespace {

// The start value is read from the layer itself, so a blend that replaces an unfinished one goes
// on from the weight reached. The animator is held through a Ref: once it is gone, the getter
// gives 0 and the setter does nothing.
void AnimateArmsLayer(engine::Engine& engine, engine::Animator& animator, int layer, float target) {
    engine::Ref<engine::Animator> ref(animator);
    engine.System<engine::Tweens>()
        .To([ref, layer]() { return ref ? ref->GetLayerWeight(layer) : 0.0f; },
            [ref, layer](float value) {
                if (ref) ref->SetLayerWeight(layer, value);
            },
            target, kArmsHookSeconds)
        .SetId(animator.GetInstanceID())
        .SetTarget(animator);
}

}  // namespace

// Made once per engine by System<>, so the hooks are registered exactly once per engine.
class CharacterAnimationHooks : public engine::EngineSystem {
public:
    explicit CharacterAnimationHooks(engine::Engine& engine);
};

void RegisterAnimationStateHooks(engine::Engine& engine) {
    engine.System<CharacterAnimationHooks>();
}

CharacterAnimationHooks::CharacterAnimationHooks(engine::Engine& engine) {
    // The hooks keep this pointer after the constructor returns, so the engine must outlive them.
    engine::Engine* e = &engine;
    auto& animators = engine.System<engine::Animators>();
    UseHotParameterOrder(engine);
    animators.AddStateHook(
        "ArmsLayerRestore",
        {.onEnter = [e](engine::Animator& a, const engine::AnimatorStateInfo&, int) {
            e->System<engine::Tweens>().Kill(a.GetInstanceID());
            AnimateArmsLayer(*e, a, kArmsLayer, kArmsRestoredWeight);
        }});
    animators.AddStateHook(
        "ArmsLayersDecreaser",
        {.onEnter = [e](engine::Animator& a, const engine::AnimatorStateInfo&, int) {
            // The kill is done here and not inside AnimateArmsLayer because both layers' tweens
            // carry the same id: a kill before the second call would stop the tween the first has
            // just started.
            e->System<engine::Tweens>().Kill(a.GetInstanceID());
            AnimateArmsLayer(*e, a, kArmsLayer, kArmsLoweredWeight);
            AnimateArmsLayer(*e, a, kLeftArmLayer, kArmsLoweredWeight);
        }});
    animators.AddStateHook(
        "StreamSync",
        {.onUpdate = [](engine::Animator& a, const engine::AnimatorStateInfo& info, int) {
            a.SetFloat(kParamFrameLayerSync, info.normalizedTime);
        }});
}

}  // namespace tharnvale
