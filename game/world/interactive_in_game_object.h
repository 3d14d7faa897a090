#pragma once
// Base of the world objects a character's body walks into: a trigger volume on the object
// (on the world-object volumes' layer, which meets only bodies) and, for the player's own
// body, a floating prompt on the heads-up display whose press runs the object's action.
//
// A body enters (OnTriggerEnter; colliders without a HumanoidWrapper are ignored):
//  1. while CheckGlobalDisabled() holds, nothing;
//  2. SomeDo(wrapper) for any body: the player, an NPC, a scene ally or a remote player;
//  3. for the player's body (its OwnerGUID is the current character's id) the prompt goes up
//     at the object's position plus `offset`, keyed by `Guid`, and `showed` is set. A body
//     that enters again without an exit (rebuilt or re-enabled inside) first takes the
//     object's own prompt down, so one prompt stays.
// The player's body leaves: the prompt goes down, `showed` is cleared and Out() runs, even
// while CheckGlobalDisabled() holds. Disabling a volume or a body reports no exit.
// The prompt is pressed: onInteractiveActived runs, which holds BeginExecuteInteractive from
// creation. The base BeginExecuteInteractive takes the prompt down, clears `showed` and runs
// Out(); each kind does its own work first and then calls it, unless the kind says not.

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {
class Collider;
}

namespace tharnvale {

class HumanoidWrapper;

class InteractiveInGameObject : public engine::Component {
public:
    // Position in the scene's fog master's list; only fog walls and gates use it.
    int GlobalIndex = 0;
    // Key of the prompt on the heads-up display.
    std::string Guid;
    std::string nameIcon;  // the prompt's icon sprite
    std::string text;      // the prompt's text
    std::string atlas;     // the icon's atlas
    // While true, bodies entering are ignored.
    bool Ignored = false;
    engine::Event<> onInteractiveActived;
    // The prompt's anchor relative to the object's world position.
    engine::Vector3 offset;
    // True while this object's prompt is up.
    bool showed = false;

    // --- virtual operations, in slot order ---
    virtual void SomeDo(HumanoidWrapper& wrapper);
    virtual void Out();
    virtual void BeginExecuteInteractive();
    // Takes this object's prompt off the heads-up display.
    virtual void ClearCurrent();
    virtual bool CheckGlobalDisabled() { return Ignored; }

    // Whether the body is the player's own: its owner is the current character.
    static bool IsPlayers(const HumanoidWrapper& wrapper);
    // The body behind a collider; null when it carries no HumanoidWrapper.
    static HumanoidWrapper* BodyOf(engine::Collider& collider);

    void VisitFields(engine::FieldVisitor& v) override;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Awake() override;
    // The prompt up for the player (step 3 above).
    void PutPromptUp();
};

}  // namespace tharnvale
