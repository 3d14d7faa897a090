/*
 * Runs scripted walkers by letting commands write plain state into a component that movement and
 * animation then read back through callbacks. Stick commands only store values, which Update
 * forwards each frame, while sprint and lock commands go straight to the movement. FixedUpdate
 * regenerates stamina, runs ExecuteA then ExecuteB, and logs the activity only when it changes.
 * Stamina lives in the walker and is shared with the movement through a read and spend pair.
 * Expectations read the walker's live state, except for two facts that stay true once they have
 * happened.
 */
#include "game/characters/demo/movement_demo.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/character_controller.h"
#include "engine/runner/script.h"
#include "game/characters/animation/animation_state_hooks.h"
#include "game/characters/animation/animator_component.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/character_balance_storage.h"
#include "game/data/storages/data_manager.h"

namespace tharnvale {

namespace {

using Args = std::vector<std::string>;
using engine::ScriptStep;

// A character's stamina as the constructor tunes it.
constexpr int kWalkerStamina = 100;
// From empty, twenty gains of 5 fill the 100 points, which takes a little over 2 s with nothing
// spent.
constexpr int kStaminaRegenValue = 5;
constexpr float kStaminaRegenRate = 0.1f;
// Negative because the regeneration clock starts here after a spend and must still climb to
// kStaminaRegenRate: from -0.5 to 0.1, about 0.6 s before the first gain.
constexpr float kStaminaDelayAfterSpend = -0.5f;
// The body of the demonstration: a human's capsule.
constexpr float kBodyHeight = 2.3f;
// Half of kBodyHeight, so the capsule spans 0 to 2.3 above the object's origin and the origin
// stays at the feet. Change the two together.
constexpr float kBodyCentre = 1.15f;
constexpr float kBodyRadius = 0.35f;
// Facing a target means within this many degrees.
constexpr float kFacingDegrees = 10.0f;

// Holds one walker's inputs, stamina and results. The callbacks set up in Build capture this
// component, so the movement must not outlive it.
class Walker : public engine::Component {
public:
    std::string name;
    // The stick as last commanded. It stays in force until the next command, so one walker-stick
    // keeps the body moving.
    float vert = 0, hor = 0;
    bool locked = false;
    int stamina = kWalkerStamina;
    float regenClock = 0;
    int turnArounds = 0;
    // Set the first time stamina reaches 0 and not cleared by regeneration, so a script can check
    // it later and the log line appears once per walker.
    bool staminaSpent = false;
    std::unique_ptr<CotrollableMovementComponent> movement;
    std::unique_ptr<AnimatorComponent> animation;
    // The activity last logged. It starts empty, which matches no activity, so the first physics
    // step after Build logs one.
    std::string activity;

    // Must run once before any command touches the walker, since the handlers use movement and
    // animation without a null check.
    void Build(engine::Transform* navigator) {
        auto* cc = gameObject().AddComponent<engine::CharacterController>();
        cc->SetHeight(kBodyHeight);
        cc->SetCenter({0, kBodyCentre, 0});
        cc->SetRadius(kBodyRadius);
        auto* animator = gameObject().AddComponent<engine::Animator>();
        animator->SetRuntimeAnimatorController("Unarmed");
        animator->applyRootMotion = true;  // the turn-around turns the body
        animation = std::make_unique<AnimatorComponent>(animator, 0.65f, 0.35f);
        movement = std::make_unique<CotrollableMovementComponent>(cc, kBodyCentre);
        movement->SetNavigator(navigator);
        // The demo has no dodge and no walking while locked, so these queries get constant
        // answers. The lock, the root motion block and the stamina are read live each time they
        // are asked.
        movement->ChangeAndLocked.emplace([] { return false; });
        movement->CanWalkWhenLocked.emplace([] { return false; });
        movement->TargetLocked.emplace([this] { return locked; });
        movement->Dodge.emplace([] { return false; });
        movement->BlockByRM.emplace([this] { return animation->BlockByRootMotion(); });
        movement->Renderable.emplace([] { return true; });
        // The first function reads the stamina and the second spends it. A spend stops at 0, so
        // taking 10 from 3 leaves 0 rather than -7.
        movement->StaminaTicker = {[this] { return stamina; },
                                   [this](int amount) {
                                       stamina = std::max(0, stamina - amount);
                                       // Each spend restarts the delay, so spends less than about
                                       // 0.6 s apart hold regeneration off entirely.
                                       regenClock = kStaminaDelayAfterSpend;
                                       if (stamina == 0 && !staminaSpent) {
                                           staminaSpent = true;
                                           engine::Log::Info("walker " + name + ": stamina spent");
                                       }
                                   }};
        movement->AnimatorValueChanges = [this](float v, float h) {
            animation->SetMoveValues(v, h);
        };
        // Counts the turn before starting it, so expect-walker turned-around holds from the moment
        // the turn begins, not when it ends. The angle is rounded for the log only; the animation
        // gets the exact value.
        movement->RotateWhenMoveDelegate = [this](float angle) {
            ++turnArounds;
            engine::Log::Info("walker " + name + ": turn-around " +
                              std::to_string(static_cast<int>(std::lround(angle))));
            animation->RotationRoot(angle, animation->rotateTimeWhenRun(), true);
        };
    }

    // The order of the tests decides the name when several hold: sprinting wins over circling, and
    // circling over walking or running. Circling needs a lock, a scaled squared distance below 1
    // and some sideways input, so a locked walker going straight at its target counts as walking
    // or running.
    std::string Activity() const {
        if (movement->CurrentSprint()) return "sprinting";
        if (locked && movement->lockSqrDistanceScaled() < 1.0f &&
            std::fabs(movement->GetHorAxis()) > 0.0f)
            return "circling";
        const float speed = movement->GetMoveSpeedByDirections();
        if (speed == 0.0f) return "standing";
        return movement->CurrentMovementFactor() > CotrollableMovementComponent::kRunThreshold
                   ? "running"
                   : "walking";
    }

protected:
    // The movement is null before Build and after OnDestroy, hence the check here and in
    // FixedUpdate.
    void Update() override {
        if (movement) movement->SetMovementDeltas(vert, hor);
    }
    void FixedUpdate() override {
        if (!movement) return;
        const float dt = engine::Time::fixedDeltaTime();
        if (regenClock < kStaminaRegenRate) {
            regenClock += dt;
        } else {
            // The step that pays out adds no time and drops any excess, so gains come slightly
            // more than 0.1 s apart. The gain is capped: 98 becomes 100, not 103.
            regenClock = 0;
            stamina = std::min(kWalkerStamina, stamina + kStaminaRegenValue);
        }
        movement->ExecuteA(dt);
        movement->ExecuteB();
        // Read after both movement calls, so the log reports the outcome of this step and not of
        // the one before.
        const std::string now = Activity();
        if (now != activity) {
            activity = now;
            engine::Log::Info("walker " + name + ": " + now);
        }
    }
    // The movement goes first because its callbacks use the animation. Left to the members' own
    // destruction, the animation, declared later, would go before it.
    void OnDestroy() override {
        movement.reset();
        animation.reset();
    }
};

// Keeps the walkers by name and turns each command into a change or a check on one of them.
class MovementDemoCommands : public engine::EngineSystem {
public:
    explicit MovementDemoCommands(engine::Engine& engine) : engine_(engine) {
        engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
        if (!driver) return;
        // The two counts match the arguments each handler reads. Handlers index the list without
        // checking its size, so a new argument needs a new count here.
        driver->Register("walker", 3, 3, [this](const Args& a) { return Spawn(a); });
        driver->Register("walker-stick", 3, 3, [this](const Args& a) { return Stick(a); });
        driver->Register("walker-sprint", 2, 2, [this](const Args& a) { return Sprint(a); });
        driver->Register("walker-lock", 2, 2, [this](const Args& a) { return Lock(a); });
        driver->Register("expect-walker", 2, 2, [this](const Args& a) { return Expect(a); });
    }

private:
    // Loads the balance data only when the speed table is empty, so a table already set up is kept
    // and later spawns skip the load.
    void EnsureBalance() {
        if (!CharacterStaticInfo::Base_Move_Speed.empty()) return;
        CharacterStaticInfo::Init(engine_.assets().Get<CharacterBalanceStorage>(
                                      DataManager::assetCharacterBalanceStoragePath),
                                  nullptr, nullptr);
    }
    // Null for an unknown name and also for a walker whose object has since been destroyed, which
    // lets Spawn reuse that name.
    Walker* Find(const std::string& name) {
        auto it = walkers_.find(name);
        return it == walkers_.end() ? nullptr : it->second.get();
    }
    ScriptStep Spawn(const Args& a) {
        const auto x = engine::ScriptNumber(a[1]);
        const auto z = engine::ScriptNumber(a[2]);
        // Everything that can be refused is checked before any object is created, so a failed
        // command leaves nothing behind in the scene.
        if (!x || !z) return ScriptStep::Fail("walker: X and Z must be numbers");
        if (Find(a[0])) return ScriptStep::Fail("walker: " + a[0] + " exists already");
        EnsureBalance();
        RegisterAnimationStateHooks(engine_);
        // A separate object, so the navigator's transform is not a child of the body it serves.
        engine::SceneObject& nav = engine_.CreateObject("Navigator " + a[0]);
        engine::SceneObject& body = engine_.CreateObject("Walker " + a[0]);
        body.transform().SetPosition({*x, 0, *z});
        Walker* w = body.AddComponent<Walker>();
        w->name = a[0];
        w->Build(&nav.transform());
        walkers_[a[0]] = w;
        engine::Log::Info("walker " + a[0] + ": spawned");
        return {};
    }
    // Values are stored as given, without clamping; 0 0 lets the stick go. Nothing moves until
    // Update passes them on.
    ScriptStep Stick(const Args& a) {
        Walker* w = Find(a[0]);
        const auto v = engine::ScriptNumber(a[1]);
        const auto h = engine::ScriptNumber(a[2]);
        if (!w) return ScriptStep::Fail("walker-stick: no walker " + a[0]);
        if (!v || !h) return ScriptStep::Fail("walker-stick: V and H must be numbers");
        w->vert = *v;
        w->hor = *h;
        return {};
    }
    ScriptStep Sprint(const Args& a) {
        Walker* w = Find(a[0]);
        if (!w) return ScriptStep::Fail("walker-sprint: no walker " + a[0]);
        if (a[1] != "on" && a[1] != "off") return ScriptStep::Fail("walker-sprint: on or off");
        w->movement->Sprint(a[1] == "on");
        return {};
    }
    // The lock is kept in three places: the walker's flag, the animation and the movement. Both
    // branches set all three, since a partial change would leave them disagreeing about the lock.
    ScriptStep Lock(const Args& a) {
        Walker* w = Find(a[0]);
        if (!w) return ScriptStep::Fail("walker-lock: no walker " + a[0]);
        if (a[1] == "none") {
            w->locked = false;
            w->animation->SetLockTarget(false);
            w->movement->SetLockTarget(nullptr);
            return {};
        }
        // Looked up before anything changes, so a wrong target name leaves the earlier lock in
        // place.
        engine::SceneObject* target = engine_.Find(a[1]);
        if (!target) return ScriptStep::Fail("walker-lock: no object " + a[1]);
        w->locked = true;
        w->animation->SetLockTarget(true);
        w->movement->SetLockTarget(&target->transform());
        engine::Log::Info("walker " + a[0] + ": locked on " + a[1]);
        return {};
    }
    // Checks the state at the moment the command runs and does not wait for it to come true.
    ScriptStep Expect(const Args& a) {
        Walker* w = Find(a[0]);
        if (!w) return ScriptStep::Fail("expect-walker: no walker " + a[0]);
        const std::string& what = a[1];
        bool holds = false;
        if (what == "stamina-spent") {
            holds = w->staminaSpent;
        } else if (what == "not-sprinting") {
            holds = !w->movement->CurrentSprint();
        } else if (what == "turned-around") {
            holds = w->turnArounds > 0;
        } else if (what == "facing-target") {
            // Without a lock target this fails rather than passing by default. The angle is
            // signed, so its size is compared: -9 and 9 hold, 10 does not.
            const engine::Transform* t = w->movement->GetLockTarget();
            holds = t && std::fabs(engine::Vector3::SignedAngle(
                             w->transform().forward(), t->position() - w->transform().position(),
                             engine::Vector3::up())) < kFacingDegrees;
        } else if (what == "standing" || what == "walking" || what == "running" ||
                   what == "sprinting" || what == "circling") {
            // Worked out afresh instead of taken from the logged text, so a change since the last
            // physics step counts.
            holds = w->Activity() == what;
        } else {
            return ScriptStep::Fail("expect-walker: unknown state " + what);
        }
        if (!holds)
            return ScriptStep::Fail("expect-walker: " + a[0] + " is not " + what + " (it is " +
                                    w->Activity() + ", stamina " + std::to_string(w->stamina) +
                                    ")");
        return {};
    }

    engine::Engine& engine_;
    // References only: the scene objects own the walkers, and an entry whose walker is gone reads
    // as null.
    std::map<std::string, engine::Ref<Walker>> walkers_;
};

}  // namespace

// Asking the engine for the system constructs it, and its constructor does the registering.
void RegisterMovementDemoCommands(engine::Engine& engine) {
    engine.System<MovementDemoCommands>();
}

}  // namespace tharnvale
