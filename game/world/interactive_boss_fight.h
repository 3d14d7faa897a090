#pragma once
// A boss's fog wall. Pressing its prompt starts the fight:
//   standing -> intro (black screen, player placed and frozen, the way out blocked)
//            -> [a guest waits for the host's ready] -> fight (trigger off, boss active,
//               both exits up) -> beaten (fog stopped, exits down, music faded, the defeat
//               stored, the wall's object off).
// Activate: wall and trigger on, the world event to the room, the player dodging, the
// heads-up display hidden, fade to black -> PrepareToShow: music "bf1", the player at Ppos
// facing Prot and frozen, exit 0 up and 1 down; a guest stops here; else PrepareBs (the boss
// made at Bpos, risen, ProgressUp on its Defeated, brain off), MoveAfterOut (player free and
// in the boss fight, camera on its rig, boss at EndPointBoss, the display alone, fade from
// black) -> StartFight (trigger off, brain on unless a guest, boss bar, exit 1 up). Its
// prompt stays on the display while the fight runs.
//
// Rules beyond that sequence, which keep the wall whole:
//  - a fight starts only while the wall stands and none of its own runs: a second press, a
//    second "bffog" or one after the boss fell does nothing; ProgressUp runs once per fight;
//  - the beaten wall takes its prompt off the display;
//  - a wall whose boss template does not exist logs and starts no intro (no black screen);
//    one whose boss still cannot be made when the screen is black stands again as before;
//  - Stand() (the fog master's PrepareFogs for a wall not beaten) puts a wall back as it was
//    before any fight: blockers down, fog playing, no boss held, trigger and wall on. A fight
//    abandoned by a restart of the state, which keeps the scene, is left behind that way.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/box_collider.h"
#include "game/world/interactive_in_game_object.h"

namespace tharnvale {

class InteractiveBossFight : public InteractiveInGameObject {
public:
    static constexpr const char* kBossMusic = "bf1";
    static constexpr const char* kEventName = "bffog";

    enum class Phase { Standing, Intro, WaitingForHost, Fight, Beaten };

    engine::Vector3 Ppos, Prot;
    engine::Vector3 Bpos;
    engine::Vector3 EndPointBoss;
    engine::Vector3 Brot;
    std::string bossKey;
    std::vector<engine::Ref<engine::SceneObject>> blockExit;  // two
    std::vector<engine::Ref<engine::ParticleSystem>> ppat;
    std::string BOSSENTITY;  // the boss's character id; empty when none
    engine::Ref<engine::BoxCollider> trigCollider;
    engine::Ref<engine::SceneObject> parent;

    bool CheckGlobalDisabled() override;
    void BeginExecuteInteractive() override;
    void Activate();
    void SegmentOpen(bool open);
    void PrepareToShow();
    void PrepareBs();
    void MoveAfterOut();
    void EventAndEntityReady();
    void StartFight();
    void ProgressUp();
    void Skip();
    void ContinuePrepare() { MoveAfterOut(); }
    // Back to standing, as before any fight.
    void Stand();
    // Down for good: the boss of this wall is beaten.
    void Down();

    Phase phase() const { return phase_; }
    static const char* PhaseName(Phase phase);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void SetBlock(size_t i, bool on);
    // The intro could not go on: the screen clears and the wall stands again.
    void Abandon(const std::string& why);
    engine::Action<> DefeatedAction() {
        return engine::Bind(this, &InteractiveBossFight::ProgressUp);
    }

    Phase phase_ = Phase::Standing;
};

}  // namespace tharnvale
