/*
 * Lets brain code run without real characters: FakeHost and FakeNavigator answer queries from
 * public fields a test sets, and turn commands into counters, lists and last values it reads.
 * Nothing moves by itself; a destination is stored but carries neither agent nor body. A model
 * gets its agent from FakeHost::MakeNavigator and owns it, while the host keeps a raw pointer for
 * the test. BrainTest owns the engine, and the engine owns the objects behind the fakes, so it has
 * to outlive them.
 */
#pragma once
// A stand-in NPC and agent for the brain's tests: a body object in a bare engine, a map of
// known characters, and a record of what the brain asked for.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/ai/ai_brain_host.h"
#include "game/ai/ai_navigator.h"
#include "game/ai/npc_health_labels.h"

namespace tharnvale::testing {

struct FakeNavigator final : AINavigator {
    explicit FakeNavigator(int* destroyedCount) : destroyedCount(destroyedCount) {}
    bool active = true, enabled = true, stopped = false, destroyed = false;
    engine::Vector3 destination, next, objectPosition;
    engine::Quaternion rotation;
    float speed = 0, angular = 0;
    // What RemainingDistance answers; negative: no path known.
    float remaining = -1;
    int destinations = 0;
    // Kept outside the agent, so the count can still be read after the agent is deleted.
    int* destroyedCount;
    engine::Transform* object = nullptr;

    bool ActiveAndEnabled() const override { return active && enabled; }
    // Brings the agent back from both Deactivate and DisableAgent, which each clear one of the two
    // flags.
    void Activate() override { active = enabled = true; }
    void Deactivate() override { active = false; }
    void DisableAgent() override { enabled = false; }
    bool IsStopped() const override { return stopped; }
    void SetIsStopped(bool s) override { stopped = s; }
    void SetDestination(const engine::Vector3& t) override {
        destination = t;
        // Counts calls, also for an unchanged destination, so tests can tell how many frames
        // steered.
        ++destinations;
    }
    // Negative speeds become 0, which leaves -1 free as a test's mark for a speed never set.
    void SetSpeed(float s) override { speed = std::max(s, 0.0f); }
    void SetAngularSpeed(float a) override { angular = a; }
    engine::Vector3 NextPosition() const override { return next; }
    void SetNextPosition(const engine::Vector3& p) override { next = p; }
    void PlaceObject(const engine::Vector3& p) override { objectPosition = p; }
    void SetRotation(const engine::Quaternion& r) override { rotation = r; }
    // Fixed: SetRotation does not change it.
    engine::Vector3 Forward() const override { return engine::Vector3::forward(); }
    float RemainingDistance() const override { return remaining; }
    engine::Transform* Object() override { return destroyed ? nullptr : object; }
    void Destroy() override {
        // A second call must not raise the count, which stands for agent objects gone.
        if (destroyed) return;
        destroyed = true;
        ++*destroyedCount;
    }
};

struct Axes {
    float forward = 0, side = 0;
    // Compares floats exactly, without a tolerance.
    bool operator==(const Axes&) const = default;
};

class FakeHost : public AIBrainHost {
public:
    explicit FakeHost(engine::Engine& engine, const std::string& guid = "npc")
        : engine_(engine), guid_(guid) {
        // The engine owns both objects; the host only points at them.
        body_ = &engine.CreateObject(guid + " body");
        navigatorObject_ = &engine.CreateObject(guid + " navigator");
    }

    // --- knobs ---
    bool locked = false;  // an action runs
    bool ccEnabled = true;
    bool seesTarget = true;
    int hp = 100, maxHp = 100;
    std::map<std::string, engine::Transform*> known;
    std::string player = "player";
    // Held by pointer so that a companion keeps its address when the list grows: the caller and
    // the callback's lambda both refer to it.
    std::vector<std::unique_ptr<FakeHost>> companions;
    std::vector<std::pair<std::string, bool>> fightsAsked;

    // --- what was asked ---
    engine::Transform* lockTarget = nullptr;
    Axes deltas, direct;
    int deltaCalls = 0, directCalls = 0, attacks = 0, specials = 0, shieldArmed = 0;
    std::vector<int> casts;
    std::vector<bool> blocks;
    bool shield = false;  // raised
    std::vector<int> specialsCast, numberedAttacks;
    std::vector<std::pair<std::uint32_t, int>> weapons;
    std::vector<Axes> rolls;
    bool aggro = false;
    int navigatorsMade = 0, navigatorsDestroyed = 0;
    // The agent made last. Its model owns it, so the pointer is valid only while that model keeps
    // it.
    FakeNavigator* navigator = nullptr;

    engine::Transform& body() { return body_->transform(); }
    void Place(const engine::Vector3& p) { body().SetPosition(p); }

    engine::Transform* BrainBody() override { return &body_->transform(); }
    std::string BrainGUID() const override { return guid_; }
    bool EventsLocked() const override { return locked; }
    bool TargetLocked() const override { return lockTarget != nullptr; }
    void LockTarget(engine::Transform* t) override { lockTarget = t; }
    void SetMovementDeltas(float f, float s) override {
        deltas = {f, s};
        ++deltaCalls;
    }
    void SetAxesDirect(float f, float s) override {
        direct = {f, s};
        ++directCalls;
    }
    float RotationSpeed() const override { return 10; }
    bool CCEnabled() const override { return ccEnabled; }
    bool DontSeeObject(const engine::Vector3&) const override { return !seesTarget; }
    void SetNavigator(engine::Transform*) override {}
    void SetNextEvent(int action) override {
        // Only action 1 is recorded, as a strike; other actions leave no trace.
        if (action == 1) ++attacks;
    }
    void CastSpellById(int id) override { casts.push_back(id); }
    void CallSpecialSealed(int n) override {
        ++specials;
        specialsCast.push_back(n);
    }
    void ExecuteBlock(bool on) override {
        blocks.push_back(on);
        // Read back by ShieldRaised, so a state sees the effect of its own call in the same frame.
        shield = on;
    }
    bool ShieldRaised() const override { return shield; }
    void ExecuteAttackNumber(int n) override { numberedAttacks.push_back(n); }
    void TakeWeapon(std::uint32_t id, int state) override { weapons.emplace_back(id, state); }
    void ExecuteRoll(float f, float s) override { rolls.push_back({f, s}); }
    void ArmShield(bool) override { ++shieldArmed; }
    void SetActiveAgrCollider(bool on) override { aggro = on; }
    int CurrentHP() const override { return hp; }
    int MaxHP() const override { return maxHp; }
    engine::Transform* LockColliderOf(const std::string& guid) override {
        auto it = known.find(guid);
        return it == known.end() ? nullptr : it->second;
    }
    // Shares the map with the lock colliders, so both lookups give the same transform for a GUID,
    // and null for an unknown one.
    engine::Transform* BodyOf(const std::string& guid) override { return LockColliderOf(guid); }
    std::string PlayerGUID() const override { return player; }
    AIBrainHost* CreateCompanion(const std::string& key, const engine::Vector3& position,
                                 const engine::Vector3&) override {
        companions.push_back(std::make_unique<FakeHost>(engine_, key));
        FakeHost& c = *companions.back();
        c.Place(position);
        // As a companion's brain would, once set up.
        c.WantFightCallback += engine::Action<std::string, bool>(
            [&c](std::string guid, bool force) { c.fightsAsked.emplace_back(guid, force); });
        return &c;
    }
    std::unique_ptr<AINavigator> MakeNavigator(const AINavigatorSettings& s) override {
        ++navigatorsMade;
        // The agent counts into this host, so the host has to outlive any agent destroyed through
        // it.
        auto n = std::make_unique<FakeNavigator>(&navigatorsDestroyed);
        n->object = &navigatorObject_->transform();
        n->objectPosition = s.position;
        // Taken before the return hands ownership to the caller.
        navigator = n.get();
        return n;
    }

private:
    engine::Engine& engine_;
    std::string guid_;
    engine::SceneObject* body_;
    engine::SceneObject* navigatorObject_;
};

struct FakeLabels final : NpcHealthLabels {
    // Repeats are kept, so the size of a list shows how often a label was shown or removed.
    std::vector<std::string> shown, removed;
    int bossShown = 0, pings = 0;
    void OnCharacterJoined(engine::Transform*, const std::string&, const std::string& guid,
                           bool boss, bool) override {
        shown.push_back(guid);
        bossShown += boss ? 1 : 0;
    }
    void OnCharacterDisconnected(const std::string& guid) override { removed.push_back(guid); }
    void PingMark(bool) override { ++pings; }
};

// An engine whose clock the test sets: frames of 1/60 s, physics steps of 0.02 s.
class BrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        SetClock(1.0f / 60.0f);
    }
    void TearDown() override {
        // The current labels can be a local of the test body, so the pointer is dropped before
        // another test runs.
        NpcHealthLabels::SetCurrent(nullptr);
        engine::Log::SetStderr(true);
    }
    void SetClock(float frame, float step = 0.02f) {
        // Sets the length of a frame without advancing any time: each Execute afterwards sees the
        // same step.
        engine.time().deltaTime = frame;
        engine.time().fixedDeltaTime = step;
    }
    // A target object at a squared distance `d` straight ahead of a host at the origin.
    engine::Transform& TargetAt(float d, const char* name = "target") {
        engine::SceneObject& o = engine.CreateObject(name);
        // A squared distance of 100 gives z = 10. d must not be negative, or the position is not a
        // number.
        o.transform().SetPosition({0, 0, std::sqrt(d)});
        return o.transform();
    }
    static void PutAt(engine::Transform& t, float d) { t.SetPosition({0, 0, std::sqrt(d)}); }

    engine::Engine engine;
};

}  // namespace tharnvale::testing
