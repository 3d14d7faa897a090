/*
 * Runs whole characters through their entity and manager calls and reads the outcome from the
 * animator parameters, the InfoComponent fields and the pool counts. An action usually sets a
 * trigger or a flag at once and leaves the rest to a routine, so tests read right after the call
 * and again after moving time on with Seconds or engine.Frame. Timed checks take one reading
 * shortly before the expected end and one shortly after it. Interruptions such as death, rebuild
 * and destruction are tested for what they stop, clear or give back.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/time.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/effects/effect_object.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/online/stream_component.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {
namespace {

using CSI = CharacterStaticInfo;
using Character = EntityTest;

// The using-declarations make these members callable from the tests. GetTimeDisbalance is then
// called through the type, without building a character.
struct Exposed : CharacterEntity {
    using CharacterEntity::GetTimeDisbalance;
    using CharacterEntity::TargetCanBlocking;
};

// Reads a trigger as a bool, to tell whether the action has raised it.
bool Pending(CharacterEntity& c, int trigger) {
    return c.AnimatorComponent->animator()->GetBool(trigger);
}

TEST_F(Character, ConstructionTunesTheResourcesAndAFreshBodyGivesDriverAndMovement) {
    CharacterEntity* c = manager->CreateControlledEntities<CharacterEntity>("A");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->StatComponent.Hp().RegenValue(), 0);
    EXPECT_FLOAT_EQ(c->StatComponent.Mp().RegenRate(), 0.5f);
    EXPECT_EQ(c->StatComponent.Stamina().RegenValue(), 5);
    EXPECT_FLOAT_EQ(c->StatComponent.Stamina().RegenRate(), 0.1f);
    EXPECT_FLOAT_EQ(c->StatComponent.Stamina().TickDelayAfterRemove(), -0.5f);
    EXPECT_EQ(c->InfoComponent.TargetLayerWrappers, 4);
    // Without a body there is no animator to drive, so both components are still empty;
    // ReSetWrapperData below creates them.
    EXPECT_FALSE(c->AnimatorComponent);
    EXPECT_FALSE(c->MovementComponent);

    // The preset is copied into a new record, because the character changes its record and the
    // preset is shared.
    c->ReSetWrapperData(std::make_shared<CharacterWrapperData>(*CSI::GetPreset(0, 0)));
    ASSERT_TRUE(c->AnimatorComponent);
    ASSERT_TRUE(c->MovementComponent);
    EXPECT_FLOAT_EQ(c->AnimatorComponent->rotateTimeWhenRun(), 0.65f);
    EXPECT_FLOAT_EQ(c->AnimatorComponent->dampTime(), 0.35f);
    EXPECT_TRUE(c->SkinComponent->wrapper()->IKIterationActive);
    EXPECT_EQ(c->InfoComponent.HandAudioSource.get(), c->SkinComponent->GetHandSource());
    EXPECT_EQ(Out(kHumanMale), 1u);
}

TEST_F(Character, AControllerLackingWhatTheActionsWaitForIsReportedWhenTheCharacterIsBuilt) {
    CharacterEntity* c = Human("Broken");
    std::string error;
    // This controller has the ATTACK trigger and one state without a tag, so PARRY and ONFIRE are
    // both absent from it.
    auto broken = engine::AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [{"name": "ATTACK", "type": "Trigger"}],
          "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})"),
        "BrokenMoves", "animators/BrokenMoves.json", &error);
    ASSERT_TRUE(broken) << error;
    c->SkinComponent->GetAnimator()->SetRuntimeAnimatorController(broken);
    // Runs the check again on the controller just swapped in. The last expectation shows that the
    // Unarmed controller, used when the character was built, raised no report.
    c->InitComponents();
    EXPECT_TRUE(log.Contains("animator controller BrokenMoves lacks parameter PARRY (Trigger)"));
    EXPECT_TRUE(log.Contains("animator controller BrokenMoves lacks tag ONFIRE"));
    EXPECT_FALSE(log.Contains("animator controller Unarmed lacks"));
}

TEST_F(Character, WeaponsPickTheMoveSetTheSteppedObjectsAndWhereTheShieldGoes) {
    CharacterEntity* c = Human("W");
    HumanoidWrapper* body = c->SkinComponent->wrapper();
    // The second argument is the enchant state, which has to arrive in ShieldInfo as 3.
    c->EquipWear(kShield, 3);
    ASSERT_TRUE(c->InfoComponent.ShieldInfo);
    EXPECT_EQ(c->InfoComponent.ShieldInfo->State, 3);
    // No weapon in hand: on the back.
    EXPECT_EQ(c->SkinComponent->WearIn(kShieldSlot)->transform().parent(),
              &body->SpineTransform->transform());

    // Twin blades fill both hands, so two objects are stepped and the shield stays on the back
    // even though a weapon is now held.
    c->SetWeapon(kTwinBlades, 0, false);
    ASSERT_EQ(c->currentWeaponUpdate.size(), 2u);
    EXPECT_EQ(c->SkinComponent->WearIn(kShieldSlot)->transform().parent(),
              &body->SpineTransform->transform());
    // Both blades are stepped: each one's trail advances.
    for (const auto& w : c->currentWeaponUpdate) ASSERT_TRUE(w->weaponTrail);
    c->currentWeaponUpdate[0]->ShowXTrail(1.0f, 2);
    c->ExecutePhysic();
    EXPECT_LT(c->currentWeaponUpdate[0]->weaponTrail->timeLeft(), 1.0f);
    EXPECT_LT(c->currentWeaponUpdate[1]->weaponTrail->timeLeft(), 1.0f);

    // State 2 makes the blade glow. The list to step must shrink to one entry, or the returned
    // twin blades would still be updated.
    c->SetWeapon(kIronSword, 2, false);
    ASSERT_EQ(c->currentWeaponUpdate.size(), 1u);
    EXPECT_EQ(c->currentWeaponUpdate[0]->ID, kIronSwordTemplate);
    EXPECT_TRUE(c->currentWeaponUpdate[0]->GlowShown());  // enchanted
    // The sword allows the shield on the arm.
    EXPECT_EQ(c->SkinComponent->WearIn(kShieldSlot)->transform().parent(),
              &body->L_Hand_Anchor->transform());
    // The body's own fist weapon is hidden while a real one is held; it comes back on unequip.
    EXPECT_FALSE(body->WeaponByWrapper->gameObject().activeSelf());
    EXPECT_EQ(c->AnimatorComponent->animator()->runtimeAnimatorController()->name(),
              "OneHandedSword");

    c->SetWeapon(kHuntingBow, 0, false);
    EXPECT_EQ(c->AnimatorComponent->animator()->runtimeAnimatorController()->name(), "Bow");
    // A bow switches the attack data along with the animator controller: the hits now come from
    // entry 8 of AttacksInfo.
    EXPECT_EQ(c->InfoComponent.AttackInfo.ComboHits.front().SoundKey,
              CSI::AttacksInfo[8].ComboHits.front().SoundKey);

    c->UnEquipWeapon();
    EXPECT_EQ(Out(kHuntingBowTemplate), 0u);
    // An empty hand is not null here. The current weapon falls back to the fist weapon of the
    // body, so later attacks still have an object to work with.
    EXPECT_EQ(c->InfoComponent.CashedWeaponObject.get(), body->WeaponByWrapper.get());
    EXPECT_TRUE(body->WeaponByWrapper->gameObject().activeSelf());
    // The pooled bow is no longer stepped; the fist weapon is.
    ASSERT_EQ(c->currentWeaponUpdate.size(), 1u);
    EXPECT_EQ(c->currentWeaponUpdate[0].get(), body->WeaponByWrapper.get());
    EXPECT_EQ(c->AnimatorComponent->animator()->runtimeAnimatorController()->name(), "Unarmed");
}

TEST_F(Character, ArmourSetsTheHitEffectAndSidesDecideTheLockCollider) {
    CharacterEntity* c = Human("S");
    c->EquipWear(kChainHauberk, 0);
    // The armour in slot 0 decides the hit effect index. Taking it off must reset that index to 0,
    // or a bare body would still be hit as if armoured.
    const int armourIndex = c->SkinComponent->WearIn(0)->SoundKeyIndex;
    EXPECT_EQ(c->InfoComponent.IndexBloodDamage, armourIndex);
    c->UnEquip(0);
    EXPECT_EQ(c->InfoComponent.IndexBloodDamage, 0);
    EXPECT_EQ(c->EquipWear(424242, 0), nullptr);

    c->SetSide(true);
    // An ally cannot be locked onto, so its collider is off; switching sides turns it on again.
    EXPECT_FALSE(c->SkinComponent->LockCollider()->enabled());
    EXPECT_TRUE(c->SkinComponent->Ally());
    c->SetSide(false);
    EXPECT_TRUE(c->SkinComponent->LockCollider()->enabled());
}

TEST_F(Character, DestroyReturnsTheBodyAndLeavesTheLockOnCandidatesTwiceHarmlessly) {
    CharacterEntity* c = Human("D");
    c->EquipWear(kIronHelm, 0);
    c->SetWeapon(kIronSword, 0, false);
    auto& candidates = Singleton<CameraProccesor>::Current().possibleTargetsHandler();
    // Still readable after Destroy, because the body goes back to the pool alive. For the same
    // reason the character has to leave the candidate list by itself: the collider does not
    // disappear.
    engine::Collider* lock = c->SkinComponent->LockCollider();
    candidates.OnEnter(*lock);
    ASSERT_THAT(candidates.candidates(), ::testing::Contains(&lock->attachedObject()));
    c->Destroy();
    EXPECT_THAT(candidates.candidates(),
                ::testing::Not(::testing::Contains(&lock->attachedObject())));
    EXPECT_FALSE(c->SkinComponent);
    EXPECT_EQ(Out(kHumanMale), 0u);
    EXPECT_EQ(Out(kIronHelmMale), 0u);
    EXPECT_EQ(Out(kIronSwordTemplate), 0u);
    // A second call finds no body and must return nothing again; equipping afterwards gives null
    // instead of reaching into the released component.
    c->Destroy();
    EXPECT_EQ(c->EquipWear(kIronHelm, 0), nullptr);
}

TEST_F(Character, EachActionWritesItsAnimatorParameters) {
    struct Case {
        const char* name;
        std::function<void(CharacterEntity&)> act;
        int trigger;
    };
    const std::vector<Case> cases = {
        {"parry", [](CharacterEntity& c) { c.Parry(); }, CSI::HASHCODE_PARRY},
        {"roll", [](CharacterEntity& c) { c.ExecuteRoll(0, 0); }, CSI::HASHCODE_ROLLING},
        {"attack", [](CharacterEntity& c) { c.ExecuteAttack(1); }, CSI::HASHCODE_ATTACK},
        {"sprint attack", [](CharacterEntity& c) { c.ExecuteSprintAttack(); },
         CSI::HASHCODE_ATTACK_SPRINT},
        {"dodge attack", [](CharacterEntity& c) { c.ExecuteDodgeAttack(); },
         CSI::HASHCODE_ATTACK_DODGE},
        {"healing", [](CharacterEntity& c) { c.ExecuteHealing(); }, CSI::HASHCODE_HEALINGGRASS},
        {"wall break", [](CharacterEntity& c) { c.WallBreak(); }, CSI::HASHCODE_WALL_BREAK},
        // A hit from the front staggers it back, one from behind stumbles it forwards.
        {"hit in front", [](CharacterEntity& c) { c.ExecuteDisbalanced(20, true, false); },
         CSI::HASHCODE_DISBALANCE},
        {"hit behind", [](CharacterEntity& c) { c.ExecuteDisbalanced(20, false, false); },
         CSI::HASHCODE_DISBALANCEFWD},
        {"death", [](CharacterEntity& c) { c.ExecuteDeath(); }, CSI::HASHCODE_DEATH},
        {"played resurrection", [](CharacterEntity& c) { c.ExecuteRessurection(false); },
         CSI::HASHCODE_RESSURECTION},
        {"immediate resurrection", [](CharacterEntity& c) { c.ExecuteRessurection(true); },
         CSI::HASHCODE_FORCERES},
        {"falling", [](CharacterEntity& c) { c.Falling(); }, CSI::HASHCODE_FALLING},
        {"landing", [](CharacterEntity& c) { c.Landing(); }, CSI::HASHCODE_LANDING},
        {"hard landing", [](CharacterEntity& c) { c.HardLanding(); }, CSI::HASHCODE_HARD_LANDING},
        // Spell 1 plays animation 0.
        {"cast", [](CharacterEntity& c) { c.ExecuteCastSpell(1, nullptr); },
         CSI::HASHCODE_SPELL[0]},
        {"spell released",
         [](CharacterEntity& c) {
             c.RealiseSpell(kFireball, {0, 1, 2}, engine::Quaternion::identity());
         },
         CSI::HASHCODE_SPELL_REALISED},
    };
    // Every case gets a character of its own with a unique name, P0, P1 and so on, so a trigger
    // raised by one action cannot satisfy the check of another.
    int n = 0;
    for (const Case& k : cases) {
        CharacterEntity* c = Human("P" + std::to_string(n++));
        ASSERT_TRUE(c);
        EXPECT_FALSE(Pending(*c, k.trigger)) << k.name;
        k.act(*c);
        EXPECT_TRUE(Pending(*c, k.trigger)) << k.name;
    }
    CharacterEntity* c = Human("Attacker");
    c->ExecuteAttack(1);
    // A melee attack passes its combo number on unchanged, unlike a bow attack.
    EXPECT_EQ(c->AnimatorComponent->animator()->GetInteger(CSI::HASHCODE_ATTACK_COMBO_NUM), 1);
}

TEST_F(Character, RollsAndDodgesPickTheirDirectionsAndLength) {
    struct Case {
        float forward, side;
        int wantForward, wantSide;
        float length;
    };
    // One axis at most is written, the one with the larger size: 0.3 against -0.6 goes sideways as
    // -1, and 0.8 against 0.1 goes forward as 1. A tie of 0.5 and 0.5 goes to the side. A forward
    // value of just 0.04 becomes a step back, -1. No input at all gives zeros and the longer 1.3
    // s; the directed rows last 0.9 s.
    const Case cases[] = {{0, 0, 0, 0, 1.3f},
                          {0.3f, -0.6f, 0, -1, 0.9f},
                          {0.04f, 0, -1, 0, 0.9f},
                          {0.5f, 0.5f, 0, 1, 0.9f},
                          {0.8f, 0.1f, 1, 0, 0.9f}};
    int n = 0;
    for (const Case& k : cases) {
        CharacterEntity* c = Human("R" + std::to_string(n++));
        c->ExecuteRoll(k.forward, k.side);
        engine::Animator* a = c->AnimatorComponent->animator();
        EXPECT_EQ(a->GetInteger(CSI::VERTICAL_DODGE_AXE), k.wantForward) << k.forward;
        EXPECT_EQ(a->GetInteger(CSI::HORIZONTAL_DODGE_AXE), k.wantSide) << k.side;
        EXPECT_TRUE(c->InfoComponent.Dodge);
        // Brackets the end of the dodge: for a length of 0.9 it must still run at 0.8 s and be
        // over at 1.0 s.
        Seconds(k.length - 0.1f);
        EXPECT_TRUE(c->InfoComponent.Dodge) << k.length;
        Seconds(0.2f);
        EXPECT_FALSE(c->InfoComponent.Dodge) << k.length;
    }
}

TEST_F(Character, DyingDuringADodgeKeepsTheMarkUntilTheResurrection) {
    CharacterEntity* c = Human("Dodger");
    c->ExecuteRoll(0.5f, 0);
    c->ExecuteDeath();
    // A directed dodge lasts 0.9 s, so after 1.5 s it would normally be over. The mark is still
    // set because death cut the dodge off before it could clear it.
    Seconds(1.5f);
    EXPECT_TRUE(c->InfoComponent.Dodge);
    EXPECT_FALSE(c->SkinComponent->LockCollider()->enabled());
    // A dead body may be neither locked onto nor hit, so its hit colliders go off together with
    // the lock collider.
    for (const auto& hit : c->SkinComponent->GetWrapperHitCollisions())
        EXPECT_FALSE(hit->enabled());
    c->ExecuteRessurection(false);
    EXPECT_FALSE(c->InfoComponent.Dodge);
    // Damage is ignored from the start of the resurrection until Resed ends it, so the character
    // cannot be hurt while getting up.
    EXPECT_TRUE(c->InfoComponent.IgnoreIncomeDamage);
    EXPECT_TRUE(c->SkinComponent->LockCollider()->enabled());
    c->Resed();
    EXPECT_FALSE(c->InfoComponent.IgnoreIncomeDamage);
}

TEST_F(Character, StaggerLengthsFollowThePoiseHit) {
    // Upper bounds are inclusive: 15 still gives 0.3 while 15.5 gives 0.6, and 45 gives 0.8 while
    // 46 gives 1.0. A hit of 1 returns -1, which is not a length.
    const std::pair<float, float> cases[] = {{1, -1},    {15, 0.3f}, {15.5f, 0.6f},
                                             {30, 0.6f}, {45, 0.8f}, {46, 1.0f}};
    for (auto [p, want] : cases) EXPECT_FLOAT_EQ(Exposed::GetTimeDisbalance(p), want) << p;
}

TEST_F(Character, BlockingNeedsAShieldAndAnUnblockClearsItAfterTheShieldWentOff) {
    CharacterEntity* c = Human("B");
    c->ExecuteBlock(true);
    EXPECT_FALSE(c->InfoComponent.ShieldBlock);
    c->EquipWear(kShield, 0);
    c->ExecuteBlock(true);
    EXPECT_TRUE(c->InfoComponent.ShieldBlock);
    manager->UnEquipWear("B", kShieldSlot);
    EXPECT_FALSE(c->InfoComponent.ShieldInfo);
    // Lowering the block must work without a shield, unlike raising it. Otherwise a shield removed
    // while blocking would leave the flag set for good.
    c->ExecuteBlock(false);
    EXPECT_FALSE(c->InfoComponent.ShieldBlock);
}

TEST_F(Character, HitsShowTheShieldsOrTheBodysEffectAndLowerHealth) {
    CharacterEntity* c = Human("H");
    c->StatComponent.Hp().ChangeMaxValue(100);
    c->StatComponent.Hp().SetCurrent(100);
    // No damage means no health lost and no effect, even though a hit point is given.
    c->GettedDamage("X", 0, 0, {0, 1, 1});
    EXPECT_EQ(c->StatComponent.Hp().Current(), 100);
    EXPECT_EQ(Out(kBloodSplash), 0u);
    // A hit point of zero counts as no point: health drops from 100 to 95, but no effect is
    // placed.
    c->GettedDamage("X", 5, 0, engine::Vector3::zero());
    EXPECT_EQ(c->StatComponent.Hp().Current(), 95);
    EXPECT_EQ(Out(kBloodSplash), 0u);

    c->EquipWear(kShield, 0);
    c->ExecuteBlock(true);
    // One unit ahead of the body and one behind it, taken from its own facing, so the test does
    // not depend on how the character was placed.
    const engine::Vector3 front = c->BodyRoot()->position() + c->BodyRoot()->forward();
    const engine::Vector3 behind = c->BodyRoot()->position() - c->BodyRoot()->forward();
    c->GettedDamage("X", 5, 0, behind);
    EXPECT_EQ(Out(kBloodSplash), 1u);
    EXPECT_EQ(Out(kBlockSpark), 0u);
    // The block covers the front only, and it changes the effect but not the damage: the hit from
    // behind takes 95 to 90 with blood, this one takes 90 to 85 with a spark.
    c->GettedDamage("X", 5, 0, front);
    EXPECT_EQ(Out(kBlockSpark), 1u);
    EXPECT_EQ(c->StatComponent.Hp().Current(), 85);
    // Every effect goes back to the pool when its life ends.
    Seconds(3);
    EXPECT_EQ(Out(kBloodSplash), 0u);
    EXPECT_EQ(Out(kBlockSpark), 0u);
}

TEST_F(Character, ABowAttackAlwaysSendsMinusOneAndHoldsTheBowLayerForItsFirstSegment) {
    CharacterEntity* c = Human("Archer");
    c->SetWeapon(kHuntingBow, 0, false);
    // Combo 0 is passed but -1 is sent to the animator.
    c->ExecuteAttack(0);
    EXPECT_EQ(c->AnimatorComponent->animator()->GetInteger(CSI::HASHCODE_ATTACK_COMBO_NUM), -1);
    EXPECT_TRUE(c->InfoComponent.RoutineAdditiveAnimatorLayer.IsRunning());
    // The length is taken from the attack data, so the test follows the content if the bow's
    // timing changes.
    const float hold = c->InfoComponent.AttackInfo.ComboHits.at(0).HSegments.at(0).Duration;
    Seconds(hold - 0.1f);
    EXPECT_TRUE(c->InfoComponent.RoutineAdditiveAnimatorLayer.IsRunning());
    Seconds(0.2f);
    EXPECT_FALSE(c->InfoComponent.RoutineAdditiveAnimatorLayer.IsRunning());
}

TEST_F(Character, ArrowsAreTakenAtPreparationAndMovedOnceShotAndAShotWithoutOneDoesNothing) {
    CharacterEntity* c = Human("Archer");
    // No arrow has been prepared, so nothing may be handed to the manager to move.
    c->ShotNuke({0, 1, 0}, {0, 0, 0});
    EXPECT_EQ(manager->movingCount(), 0u);
    c->SetWeapon(kHuntingBow, 0, false);
    c->PrepareArrow();
    EXPECT_EQ(Out(kArrow), 1u);
    ASSERT_TRUE(c->InfoComponent.CashedNuke);
    // The shot passes the arrow from the character to the manager: the cached handle is cleared
    // and the moving count rises to one. Keeping the handle would let a second shot fire the same
    // arrow.
    c->ShotNuke({0, 1, 0}, {0, 90, 0});
    EXPECT_FALSE(c->InfoComponent.CashedNuke);
    EXPECT_EQ(manager->movingCount(), 1u);
    // By now the flight is over, so the arrow must have left the moving list and be back in the
    // pool.
    Seconds(4.2f);
    EXPECT_EQ(Out(kArrow), 0u);
    EXPECT_EQ(manager->movingCount(), 0u);
}

TEST_F(Character, CastsTakeTheirCastEffectAndImpactEffectsFollowTheBody) {
    CharacterEntity* c = Human("Mage");
    c->ExecuteCastSpell(0, nullptr);
    EXPECT_EQ(Out(kCastGlow), 1u);
    EXPECT_TRUE(c->InfoComponent.TemPeffectObject);
    // A stagger breaks the cast, so its effect must be returned at once and not left glowing on
    // the body.
    c->ExecuteDisbalanced(20, true, false);
    EXPECT_EQ(Out(kCastGlow), 0u);

    c->CollisionEffect(kHealGlow);
    EXPECT_EQ(Out(kHealGlow), 1u);
    Seconds(3);
    EXPECT_EQ(Out(kHealGlow), 0u);
    c->Destroy();
    // With the body gone there is nothing to follow, so no effect may be taken from the pool.
    c->CollisionEffect(kHealGlow);
    EXPECT_EQ(Out(kHealGlow), 0u);
}

// The parry window counts physics steps of the physics step's length, whatever the frames.
TEST_F(Character, TheParryWindowLastsTheSameNumberOfPhysicsStepsAtAnyFrameRate) {
    // A frame of 0.05 s spans two and a half physics steps and one of 0.01 s only half a step, so
    // the window is tried with frames both longer and shorter than a step.
    for (float frame : {0.05f, 0.01f}) {
        CharacterEntity* c = Human("Parry" + std::to_string(frame));
        c->Parry();
        int open = 0;
        for (int i = 0; i < static_cast<int>(2.0f / frame); ++i) {
            engine.Frame(frame);
            // Counts frames, not steps; multiplied by the frame length this gives the open time.
            if (c->InfoComponent.CanParry) ++open;
        }
        EXPECT_FALSE(c->InfoComponent.RoutineCurrentEvent.IsRunning()) << frame;
        // Strictly between 0.25 s and 0.6 s of physics time: steps 0.26 .. 0.58.
        const int stepsOpen = 17;
        EXPECT_NEAR(open * frame, stepsOpen * 0.02f, frame + 0.021f) << frame;
        manager->RemoveControlledEntity(c->InfoComponent.GUID);
    }
}

TEST_F(Character, ARebuildStopsTheRunningActionRoutine) {
    CharacterEntity* c = Human("Rebuilt");
    c->Parry();
    // A copy of the handle, so it still names the old routine even if the rebuild replaces the one
    // in InfoComponent.
    const engine::RoutineHandle parry = c->InfoComponent.RoutineCurrentEvent;
    ASSERT_TRUE(parry.IsRunning());
    c->ReSetWrapperData(std::make_shared<CharacterWrapperData>(*CSI::GetPreset(1, 0)));
    EXPECT_FALSE(parry.IsRunning());
    // Longer than the whole parry, so a routine that had survived the rebuild would have had time
    // to open the window.
    Seconds(2);
    EXPECT_FALSE(c->InfoComponent.CanParry);
}

TEST_F(Character, LockingOnSetsTheFlagsAndTheMovementsTargetIsTheOwnersBody) {
    CharacterEntity* a = Human("A");
    CharacterEntity* b = Human("B");
    manager->LockTarget("A", "B");
    EXPECT_TRUE(a->InfoComponent.TargetLocked);
    // The target is compared by pointer: it is the other character's own body root, so the
    // movement follows it as it moves.
    EXPECT_EQ(a->MovementComponent->GetLockTarget(), b->BodyRoot());
    manager->LockTarget("A", std::string(kNoLockTarget));
    EXPECT_FALSE(a->InfoComponent.TargetLocked);
    EXPECT_EQ(a->MovementComponent->GetLockTarget(), nullptr);
    manager->LockTarget("A", "B");
    // An unknown name does not keep the earlier lock on B; it drops it, just as kNoLockTarget
    // does.
    manager->LockTarget("A", "NotHere");
    EXPECT_FALSE(a->InfoComponent.TargetLocked);
}

}  // namespace
}  // namespace tharnvale::testing
