// The character that acts by itself: the action buffer, combos on the frame clock, and the
// attack routine's hit windows, stamina, bounds and arrows, on human bodies in a running
// engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "game/base/timer_systems.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/weapons/weapon_object.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {
namespace {

using CSI = CharacterStaticInfo;

// Deals no damage: records whom its weapon reported, and what it paid.
struct Fighter : ControllableCharacter {
    std::vector<std::string> hits;
    std::vector<int> payments;
    void ExecutePhysDamage(const std::string& target, const engine::Vector3&, bool) override {
        hits.push_back(target);
    }
    void PayAttack(int countSt) override { payments.push_back(countSt); }
};

HitSegment Segment(float collision, float end, float duration, int box = 0) {
    HitSegment s;
    s.WeaponBoxNumber = box;
    s.CollisionTime = collision;
    s.EndCollisionTime = end;
    s.Duration = duration;
    s.ProtectBalanceStartAt = collision;
    return s;
}

HitInfo Step(std::vector<HitSegment> segments, float extra = 0.1f) {
    HitInfo h;
    h.StaminaCost = 7;
    h.HSegments = std::move(segments);
    h.ExtraTimeOut = extra;
    return h;
}

AttackInfo ThreeSteps(bool firstUnique) {
    AttackInfo info;
    info.ComboDelayBetweenAttacks = 1.0f;
    info.FirstUnique = firstUnique;
    info.ComboHits.assign(3, Step({Segment(0.1f, 0.2f, 0.3f)}));
    return info;
}

class Controllable : public EntityTest {
protected:
    Fighter* Make(const std::string& id, engine::Vector3 at = {}) {
        auto record = std::make_shared<CharacterWrapperData>(*CSI::GetPreset(0, 0));
        Fighter* c = manager->CreateControlledEntities<Fighter>(id, record);
        EXPECT_TRUE(c);
        if (!c) return nullptr;
        c->InfoComponent.GUID = id;
        c->SetSide(false);
        c->SkinComponent->SetOnCharWrapperOwnerGUID(id);
        c->MovementComponent->ForceSetPosition(at);
        return c;
    }
    // Presses attack and runs frames until the next combo step starts; its index.
    int PressAndStart(Fighter& c) {
        const double before = c.lastAttackTime;
        c.SetEventAttack();
        for (int i = 0; i < 200 && c.lastAttackTime == before; ++i) Frames(1);
        return c.lastAttackTime == before ? -1 : c.CurrentComboAttack;
    }
    // Runs frames until the attack routine has let go of the character.
    void UntilFree(Fighter& c, int bound = 400) {
        for (int i = 0; i < bound && c.InfoComponent.CurrentlyEventsLocked; ++i) Frames(1);
    }
};

TEST_F(Controllable,
       TheBufferKeepsTheFirstRequestWhileAnActionRunsAndLetsALaterOneReplaceItAfterItsThreshold) {
    struct Case {
        int buffered, executing;
        float writeTimer;
        int request, expected;
    };
    const Case cases[] = {
        {-1, -1, -1.0f, 1, 1},  // nothing buffered: buffered at once
        {-1, 1, 0.5f, 2, 2},    // also while an action runs
        {1, 1, 5.0f, 2, 1},     // while it runs, the first request wins
        {1, -1, 0.4f, 2, 1},    // a roll replaces only after more than 0.4 s
        {1, -1, 0.41f, 2, 2},
        {1, -1, 0.2f, 3, 1},  // a cast after more than 0.2 s
        {1, -1, 0.21f, 3, 3},
        {2, -1, 0.2f, 1, 2},  // an attack after more than 0.2 s
        {2, -1, 0.21f, 1, 1},
        {3, -1, -1.0f, 2, 3},   // the timer of a fresh character replaces nothing
        {-1, -1, 9.0f, 7, -1},  // an unknown code is ignored
    };
    Fighter* c = Make("Hero");
    ASSERT_TRUE(c);
    for (const Case& k : cases) {
        c->nextEventPQ = k.buffered;
        c->executionEventPQ = k.executing;
        c->writeTimer = k.writeTimer;
        c->SetNextEvent(k.request);
        EXPECT_EQ(c->nextEventPQ, k.expected)
            << "buffered " << k.buffered << ", executing " << k.executing << ", timer "
            << k.writeTimer << ", request " << k.request;
    }
}

TEST_F(Controllable, ABufferedAttackStartsOnTheFirstStepAfterTheUnlockAndThatStepDoesNotMove) {
    Fighter* c = Make("Hero");
    ASSERT_TRUE(c);
    c->SetWeapon(kIronSword, 0, false);
    c->InfoComponent.AttackInfo = ThreeSteps(false);
    c->InfoComponent.CurrentlyEventsLocked = true;
    c->executionEventPQ = ControllableCharacter::kRollEvent;
    c->SetEventAttack();
    c->SetMovementDeltas(1, 0);
    Frames(3);
    // Locked: it moves (walking is the movement's own business) and keeps the request.
    EXPECT_EQ(c->nextEventPQ, ControllableCharacter::kAttackEvent);
    EXPECT_NEAR(c->writeTimer, -1 + 3 * kStep, 1e-4);

    c->InfoComponent.CurrentlyEventsLocked = false;
    const engine::Vector3 at = c->MovementComponent->CurrentPosition();
    c->ExecutePhysic();
    EXPECT_EQ(c->nextEventPQ, ControllableCharacter::kNoEvent);
    EXPECT_EQ(c->executionEventPQ, ControllableCharacter::kAttackEvent);
    EXPECT_EQ(c->writeTimer, 0);
    EXPECT_TRUE(c->InfoComponent.CurrentlyEventsLocked);
    EXPECT_EQ(c->MovementComponent->CurrentPosition(), at);
}

TEST_F(Controllable, TheComboContinuesStrictlyInsideItsWindowAndStartsOverOutsideIt) {
    struct Case {
        int current;
        double sinceLast;  // seconds from the last step to the press
        bool firstUnique;
        int expected;
    };
    const Case cases[] = {
        {0, 0.999, false, 1}, {1, 0.5, false, 2},   {2, 0.5, false, 0}, {2, 0.5, true, 1},
        {1, 1.0, false, 0},   {1, 1.001, false, 0}, {0, 500, true, 0},
    };
    Fighter* c = Make("Hero");
    ASSERT_TRUE(c);
    c->SetWeapon(kIronSword, 0, false);
    auto& clock = Singleton<TimerSystems>::Current();
    for (const Case& k : cases) {
        c->InfoComponent.AttackInfo = ThreeSteps(k.firstUnique);
        clock.ChangeGlobal(1000.0f);
        c->CurrentComboAttack = k.current;
        c->lastAttackTime = 1000.0 - k.sinceLast;
        c->SimpleAttack(-1);
        EXPECT_EQ(c->CurrentComboAttack, k.expected)
            << "step " << k.current << ", " << k.sinceLast << " s later";
        EXPECT_EQ(c->lastAttackTime, 1000.0);
    }
}

TEST_F(Controllable, PressesBufferedDuringEachAttackWalkTheComboAndWrapByTheOpenerRule) {
    struct Case {
        bool firstUnique;
        std::vector<int> steps;
    };
    const Case cases[] = {{false, {0, 1, 2, 0, 1}}, {true, {0, 1, 2, 1, 2}}};
    for (const Case& k : cases) {
        Fighter* c = Make(k.firstUnique ? "Opener" : "Plain");
        ASSERT_TRUE(c);
        c->SetWeapon(kIronSword, 0, false);
        c->InfoComponent.AttackInfo = ThreeSteps(k.firstUnique);
        std::vector<int> seen;
        for (size_t i = 0; i < k.steps.size(); ++i) {
            seen.push_back(PressAndStart(*c));
            Frames(5);  // the next press lands while this attack runs
        }
        EXPECT_EQ(seen, k.steps) << "opener " << k.firstUnique;
        // Idle input after the attack ends breaks the combo.
        UntilFree(*c);
        c->SetMovementDeltas(0, 0);
        EXPECT_EQ(c->CurrentComboAttack, 0);
        EXPECT_EQ(c->lastAttackTime, ControllableCharacter::kComboResetIdle);
        EXPECT_EQ(PressAndStart(*c), 0);
        UntilFree(*c);
    }
}

TEST_F(Controllable, ASwingHitsEachTargetOnceAndEveryTargetOnItsWayAndPaysOnce) {
    Fighter* c = Make("Hero");
    ASSERT_TRUE(c);
    c->SetWeapon(kIronSword, 0, false);
    WeaponObject* sword = c->InfoComponent.CashedWeaponObject.get();
    ASSERT_TRUE(sword);
    ASSERT_TRUE(Make("Left", {-1, 0, 2}));
    ASSERT_TRUE(Make("Right", {1, 0, 2}));
    Frames(2);
    // The blade is carried through both targets, at chest height, while the window is open.
    auto sweep = [&](float from, float to) {
        for (float x = from; from < to ? x <= to : x >= to; x += from < to ? 0.25f : -0.25f) {
            sword->transform().SetPosition({x, 1.4f, 2});
            Frames(1);
        }
    };
    auto untilArmed = [&](bool armed) {
        for (int i = 0; i < 100 && sword->castEnabled != armed; ++i) Frames(1);
        return sword->castEnabled == armed;
    };

    // One window for there and back, then a second segment's window.
    AttackInfo info;
    info.ComboDelayBetweenAttacks = 1;
    info.ComboHits = {Step({Segment(0.02f, 1.5f, 1.6f), Segment(0.1f, 1.0f, 1.1f)})};
    c->InfoComponent.AttackInfo = info;
    c->SimpleAttack(0);
    ASSERT_TRUE(untilArmed(true));
    sweep(-3, 3);
    sweep(3, -3);
    std::sort(c->hits.begin(), c->hits.end());
    EXPECT_EQ(c->hits, (std::vector<std::string>{"Left", "Right"}));

    // The next window lets each be hit once more; the step is paid once.
    c->hits.clear();
    ASSERT_TRUE(untilArmed(false));
    ASSERT_TRUE(untilArmed(true));
    sweep(-3, 3);
    std::sort(c->hits.begin(), c->hits.end());
    EXPECT_EQ(c->hits, (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(c->payments, (std::vector<int>{7}));
}

TEST_F(Controllable, HitBoxesAreDisarmedWhenTheSwingEndsOrIsCutOffWhateverTheDataSays) {
    Fighter* c = Make("Hero");
    ASSERT_TRUE(c);
    c->SetWeapon(kIronSword, 0, false);
    WeaponObject* sword = c->InfoComponent.CashedWeaponObject.get();
    ASSERT_TRUE(sword);
    AttackInfo info;
    info.ComboDelayBetweenAttacks = 1;
    // Windows that never close within their segments.
    info.ComboHits = {Step({Segment(0.05f, 2.0f, 0.2f)}), Step({Segment(0.5f, 2.0f, 0.8f)})};
    c->InfoComponent.AttackInfo = info;

    c->SimpleAttack(0);
    Seconds(0.3f);
    EXPECT_TRUE(sword->castEnabled);
    UntilFree(*c);
    EXPECT_FALSE(sword->castEnabled);
    EXPECT_FALSE(sword->hitCollision && sword->hitCollision->enabled());

    // Cut off by the next attack, before that one opens its own window.
    c->SimpleAttack(0);
    Seconds(0.3f);
    ASSERT_TRUE(sword->castEnabled);
    c->SimpleAttack(1);
    EXPECT_FALSE(sword->castEnabled);
    UntilFree(*c);
}

TEST_F(Controllable, AnAttackThatNeverReachesItsSwingStateLetsGoAfterItsBound) {
    Fighter* c = Make("Hero");
    ASSERT_TRUE(c);
    c->SetWeapon(kIronSword, 0, false);
    c->InfoComponent.AttackInfo = ThreeSteps(false);
    WeaponObject* sword = c->InfoComponent.CashedWeaponObject.get();
    c->SimpleAttack(-1);
    ASSERT_TRUE(c->InfoComponent.CurrentlyEventsLocked);
    // The trigger is taken back before the animation sees it: no "ONFIRE" ever.
    c->AnimatorComponent->animator()->ResetTrigger(CSI::HASHCODE_ATTACK);
    Seconds(ControllableCharacter::kAttackReadyBoundSeconds - 0.1f);
    EXPECT_TRUE(c->InfoComponent.CurrentlyEventsLocked);
    Seconds(0.2f);
    EXPECT_FALSE(c->InfoComponent.CurrentlyEventsLocked);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ONFIRE"));
    EXPECT_FALSE(sword->castEnabled);
    EXPECT_TRUE(c->payments.empty());
    // The next step clears the mark and a new request is free to start.
    Frames(1);
    EXPECT_EQ(c->executionEventPQ, ControllableCharacter::kNoEvent);
}

TEST_F(Controllable, ABowStepWithTwoWindowsShootsItsOneArrowOnce) {
    Fighter* c = Make("Archer");
    ASSERT_TRUE(c);
    c->SetWeapon(kHuntingBow, 0, false);
    AttackInfo info;
    info.ComboDelayBetweenAttacks = 1;
    info.ComboHits = {Step({Segment(0.05f, 0.1f, 0.2f), Segment(0.05f, 0.1f, 0.2f)})};
    c->InfoComponent.AttackInfo = info;
    c->SetEventAttack();
    Frames(2);
    EXPECT_TRUE(c->InfoComponent.CurrentlyOnlywalk);
    EXPECT_EQ(Out(kArrow), 1u);
    UntilFree(*c);
    EXPECT_FALSE(c->InfoComponent.CashedNuke);
    EXPECT_EQ(Out(kArrow), 1u);
    EXPECT_EQ(manager->movingCount(), 1u);
    EXPECT_FALSE(c->InfoComponent.CurrentlyOnlywalk);
}

TEST_F(Controllable, TheRaisedShieldSlowsStaminaAndEquipmentAndDoorsBreakTheCombo) {
    Fighter* c = Make("Hero");
    ASSERT_TRUE(c);
    c->InfoComponent.ShieldBlock = true;
    Frames(1);
    EXPECT_EQ(c->StatComponent.Stamina().RegenValue(), ControllableCharacter::kBlockStaminaRegen);
    c->InfoComponent.ShieldBlock = false;
    Frames(1);
    EXPECT_EQ(c->StatComponent.Stamina().RegenValue(), ControllableCharacter::kFreeStaminaRegen);

    c->CurrentComboAttack = 2;
    c->lastAttackTime = 5;
    c->SetWeapon(kIronSword, 0, false);
    EXPECT_EQ(c->CurrentComboAttack, 0);
    EXPECT_EQ(c->lastAttackTime, ControllableCharacter::kComboResetEquip);

    // The door wait reports false at once, holds the character, then lets it go.
    const float doorTime = CSI::Open_Door_Time;
    CSI::Open_Door_Time = 0.5f;
    std::vector<bool> opened;
    c->OpenDoor({}, {}, [&](bool done) { opened.push_back(done); });
    EXPECT_EQ(opened, std::vector<bool>{false});
    EXPECT_TRUE(c->InfoComponent.CurrentlyEventsLocked);
    EXPECT_TRUE(c->InfoComponent.Dodge);
    c->OpenDoor({}, {}, [&](bool done) { opened.push_back(done); });
    EXPECT_EQ(opened, (std::vector<bool>{false, false}));
    Seconds(0.6f);
    EXPECT_FALSE(c->InfoComponent.CurrentlyEventsLocked);
    EXPECT_FALSE(c->InfoComponent.Dodge);
    CSI::Open_Door_Time = doorTime;
}

// Records, by physics step, what the attack routine did.
struct Timed : Fighter {
    std::vector<float> times;
    float armedAt = -1, disarmedAt = -1, paidAt = -1;
    int steps = 0, lastSegmentStep = -1, endStep = -1;
    void ExecutePhysic() override {
        ++steps;
        Fighter::ExecutePhysic();
    }
    void CustomAttackAction(const HitSegment& segment, bool& shooted, float time) override {
        times.push_back(time);
        lastSegmentStep = steps;
        Fighter::CustomAttackAction(segment, shooted, time);
        const WeaponObject* weapon = InfoComponent.CashedWeaponObject.get();
        if (armedAt >= 0 && disarmedAt < 0 && weapon && !weapon->castEnabled) disarmedAt = time;
    }
    void ActiveHitCollision(int box) override {
        armedAt = times.back();
        Fighter::ActiveHitCollision(box);
    }
    void PayAttack(int) override { paidAt = times.back(); }
    void AfterAttack() override {
        endStep = steps;
        Fighter::AfterAttack();
    }
};

TEST_F(Controllable, ASegmentTakesItsStepsAtTwoHundredthsOfASecond) {
    auto record = std::make_shared<CharacterWrapperData>(*CSI::GetPreset(0, 0));
    Timed* c = manager->CreateControlledEntities<Timed>("Hero", record);
    ASSERT_TRUE(c);
    c->SetWeapon(kIronSword, 0, false);
    AttackInfo info;
    info.ComboDelayBetweenAttacks = 2;
    HitSegment segment = Segment(0.1f, 0.4f, 0.5f);
    segment.ProtectBalanceStartAt = 0.2f;
    info.ComboHits = {Step({segment}, 0.3f)};
    c->InfoComponent.AttackInfo = info;
    c->SimpleAttack(0);
    UntilFree(*c);
    // The clock sums the step length: 25 steps while it is at most 0.5.
    ASSERT_EQ(c->times.size(), 25u);
    EXPECT_FLOAT_EQ(c->armedAt, c->times[6]);      // the first step past 0.1: 0.12
    EXPECT_FLOAT_EQ(c->paidAt, c->times[11]);      // past 0.2: 0.22
    EXPECT_FLOAT_EQ(c->disarmedAt, c->times[20]);  // past 0.4: the sum 0.40000004
    EXPECT_NEAR(c->times[6], 0.12f, 1e-5f);
    // The segment's last wait, then 0.3 s of extra time.
    EXPECT_EQ(c->endStep - c->lastSegmentStep, 1 + 16);
}

// The routine plays its own copy of the step: a move set replaced while it swings changes
// nothing of that swing (its stamina and its length). The copy is made in the buffers the
// last swing handed back, not in new ones.
TEST_F(Controllable, ASwingPlaysItsOwnStepWhenTheMoveSetIsReplacedAndTheNextReusesItsBuffers) {
    struct Spare : Fighter {
        const HitSegment* spareSegments() const { return spareStep.HSegments.data(); }
    };
    auto record = std::make_shared<CharacterWrapperData>(*CSI::GetPreset(0, 0));
    Spare* c = manager->CreateControlledEntities<Spare>("Hero", record);
    ASSERT_TRUE(c);
    c->SetWeapon(kIronSword, 0, false);
    c->InfoComponent.AttackInfo = ThreeSteps(false);
    c->SimpleAttack(0);
    Frames(2);
    AttackInfo other = ThreeSteps(false);
    for (HitInfo& step : other.ComboHits) {
        step.StaminaCost = 99;
        step.HSegments.assign(4, Segment(0.1f, 0.2f, 3.0f));
    }
    c->InfoComponent.AttackInfo = other;
    int frames = 0;
    for (; frames < 400 && c->InfoComponent.CurrentlyEventsLocked; ++frames) Frames(1);
    EXPECT_LT(frames, 60);  // 0.3 s and 0.1 s of extra time, not 12 s
    EXPECT_EQ(c->payments, std::vector<int>{7});

    c->InfoComponent.AttackInfo = ThreeSteps(false);
    const HitSegment* kept = c->spareSegments();
    ASSERT_NE(kept, nullptr);
    c->SimpleAttack(0);
    UntilFree(*c);
    EXPECT_EQ(c->spareSegments(), kept);
    EXPECT_EQ(c->payments, (std::vector<int>{7, 7}));
}

}  // namespace
}  // namespace tharnvale::testing
