// Spell casting and healing on acting characters, and the pooled projectiles and hand-carried
// hit volumes the casts release: cast timing in physics steps, who a spell's effects reach,
// the herb's spans, flight, homing, the impact filter, sticking, pool hygiene and arm boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/effects/arm_box_behaviour.h"
#include "game/characters/effects/nuke_behaviour.h"
#include "game/characters/effects/render_mesh_shape.h"
#include "game/characters/effects/spell_content_check.h"
#include "game/characters/effects/step_collision.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {
namespace {

using CSI = CharacterStaticInfo;

// Effect templates for the casts: an area effect, an arm box for one hand, and an arm box that
// brings a second one for the left hand.
constexpr int kBurst = 42;
constexpr int kArmSlash = 44;
constexpr int kArmSlashTwin = 52;

// Makes casters, spells, bare colliders and missiles for the tests below. Out and Made come from
// the base fixture and let a test see releases and reuse as changes in the pool's counts.
class Spells : public EntityTest {
protected:
    ControllableCharacter* Make(const std::string& id, bool ally, engine::Vector3 at = {}) {
        auto record = std::make_shared<CharacterWrapperData>(*CSI::GetPreset(0, 0));
        auto* c = manager->CreateControlledEntities<ControllableCharacter>(id, record);
        EXPECT_TRUE(c);
        if (!c) return nullptr;
        c->InfoComponent.GUID = id;
        c->SetSide(ally);
        c->SkinComponent->SetOnCharWrapperOwnerGUID(id);
        c->MovementComponent->ForceSetPosition(at);
        // Rises at once, so the character can act without waiting for an animation.
        c->ExecuteRessurection(true);
        for (int i = 0; i < 3; ++i) {
            BaseTickElement& e = c->StatComponent.BaseTickElements[static_cast<size_t>(i)];
            // The maximum is raised before the fill, so the fill has room. The large reserves let
            // one character serve several cases in a row.
            e.ChangeMaxValue(200);
            e.AddCurrent(200);
        }
        Frames(2);
        return c;
    }
    static std::shared_ptr<MetaSpell> Area(float cast, float after, float turning) {
        // Released at the cast time if that is below the turning time; protection starts at the
        // first step past 0.03 s, which is the second one, at 0.04 s.
        auto s = std::make_shared<MetaSpell>(0);
        s->CastTime = cast;
        s->AfterCastDelay = after;
        s->MoneveurTime = turning;
        s->BeginProtectBalanceTime = 0.03f;
        s->RealisePrefabId = kBurst;
        s->WantCastObject = false;
        // The middle value is the one that leaves the mana: the tests see it drop by 30.
        s->Costs = {5, 30, 20};
        return s;
    }
    // A collider on its own object, on a layer, under a body of a side when asked.
    engine::Collider& Thing(int layer, const std::string* owner = nullptr, bool ally = false) {
        engine::SceneObject& o = engine.CreateObject("Thing");
        o.SetLayer(layer);
        o.transform().SetPosition({0, 1, 3});
        // The wrapper sits on a parent, as on a real body, so a hit has to look up from the
        // collider to find its owner and side. Without an owner the collider is plain scenery.
        if (owner) {
            engine::SceneObject& body = engine.CreateObject("Body");
            auto* w = body.AddComponent<EntityWrapper>();
            w->OwnerGUID = *owner;
            w->Ally = ally;
            o.transform().SetParent(&body.transform(), true);
        }
        return *o.AddComponent<engine::BoxCollider>();
    }
    NukeBehaviour* Missile() {
        auto* n = dynamic_cast<NukeBehaviour*>(pool->Pop(kFireball));
        EXPECT_TRUE(n);
        if (!n) return nullptr;
        // Starts at the origin facing along z, so a step's travel can be read from z and a turn
        // from x. The caller gives the missile back to the pool.
        n->SetPosition({0, 0, 0});
        n->SetRotation(engine::Quaternion::identity());
        n->Enable();
        n->EnableCollider(true);
        return n;
    }
};

TEST_F(Spells, ACastReleasesProtectsAndUnlocksOnItsStepsAndPaysAtTheStart) {
    struct Case {
        float cast, after, turning;
        int releaseFrame;  // -1: never released
        // First and last frame in which the unlock may come, both included.
        int unlockFrom, unlockBy;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.11f, 0, 6, 6},     // zero cast: released before the first wait
        {0.05f, 0.0f, 0.11f, 3, 6, 6},    // first step at or past 0.05 s (t = 0.06)
        {0.2f, 0.0f, 0.11f, -1, 10, 12},  // cast not below the turning: never released; 0.09 s
                                          // of wait after the turning
        {0.05f, 0.5f, 0.11f, 3, 27, 30},  // 0.44 s of wait after the turning
    };
    ControllableCharacter* c = Make("Caster", false);
    ASSERT_TRUE(c);
    for (const Case& k : cases) {
        auto spell = Area(k.cast, k.after, k.turning);
        // A release is seen as a rise in the bursts taken from the pool, so the count before the
        // cast is needed.
        const size_t burstsBefore = Out(kBurst);
        const int mp = c->StatComponent.Mp().Current();
        c->ExecuteCastSpell(0, spell);
        EXPECT_EQ(c->executionEventPQ, ControllableCharacter::kCastEvent);
        // Paid inside the call, before a step has run, and never below zero.
        EXPECT_EQ(c->StatComponent.Mp().Current(), std::max(0, mp - 30)) << k.cast;
        // Zero when the burst is already out as the call returns, as with a cast time of 0.
        int released = Out(kBurst) > burstsBefore ? 0 : -1;
        int unlocked = -1;
        bool protectedAtStep1 = true;
        // Forty steps are 0.8 s. In the slowest case the turning ends at step 6 (0.12 s) and 0.44
        // s of wait follows, so the unlock comes near step 28, inside its 27 to 30.
        for (int f = 1; f <= 40 && unlocked < 0; ++f) {
            // Checked before the step, while the events are still locked: mana may not move for as
            // long as the cast holds the body.
            EXPECT_TRUE(c->StatComponent.Mp().Frozen()) << "frame " << f;
            Frames(1);
            if (f == 1) protectedAtStep1 = c->protectBalance;
            if (released < 0 && Out(kBurst) > burstsBefore) released = f;
            if (!c->InfoComponent.CurrentlyEventsLocked) unlocked = f;
        }
        EXPECT_EQ(released, k.releaseFrame) << "cast " << k.cast;
        EXPECT_GE(unlocked, k.unlockFrom) << "cast " << k.cast << " after " << k.after;
        EXPECT_LE(unlocked, k.unlockBy) << "cast " << k.cast << " after " << k.after;
        EXPECT_FALSE(protectedAtStep1);  // 0.02 is not above 0.03
        EXPECT_FALSE(c->protectBalance);
        EXPECT_FALSE(c->StatComponent.Mp().Frozen());
        EXPECT_FALSE(c->StatComponent.Stamina().Frozen());
        EXPECT_EQ(c->executionEventPQ, ControllableCharacter::kNoEvent);
        Seconds(1.5f);  // the bursts go back
    }
}

TEST_F(Spells, AStaggerBeforeTheProtectionStopsTheCastAndOneAfterItIsDropped) {
    struct Case {
        int staggerFrame;  // the step the stagger is asked in (0.02 s each)
        bool released;
    };
    // Protection from the first step past 0.1 s; the release comes at 0.3 s.
    const Case cases[] = {
        {2, false},  // 0.04 s: unprotected, the stagger takes the body and the cast ends
        {8, true},   // 0.16 s: protected, the stagger is dropped and the spell goes off
    };
    ControllableCharacter* c = Make("Caster", false);
    ASSERT_TRUE(c);
    for (const Case& k : cases) {
        // The turning time of 0.5 s lies above the cast time of 0.3 s, so an undisturbed cast
        // would be released.
        auto spell = Area(0.3f, 0.0f, 0.5f);
        spell->BeginProtectBalanceTime = 0.1f;
        const size_t burstsBefore = Out(kBurst);
        c->ExecuteCastSpell(0, spell);
        Frames(k.staggerFrame);
        // The first argument is the stagger's strength. It is asked between steps, after the given
        // number of them has run.
        c->ExecuteDisbalanced(20, true, false);
        // A stopped cast never reaches its own end, so the stagger is what lifts its freezes.
        EXPECT_EQ(c->StatComponent.Mp().Frozen(), k.released) << "frame " << k.staggerFrame;
        // Both cases end at step 40, 0.8 s in, well past the release due at 0.3 s.
        Frames(40 - k.staggerFrame);
        EXPECT_EQ(Out(kBurst) > burstsBefore, k.released) << "frame " << k.staggerFrame;
        Seconds(3.0f);  // the stagger or the cast has ended; the bursts go back
        EXPECT_FALSE(c->InfoComponent.CurrentlyEventsLocked) << "frame " << k.staggerFrame;
        EXPECT_FALSE(c->protectBalance);
        EXPECT_FALSE(c->StatComponent.Mp().Frozen());
    }
}

TEST_F(Spells, SpellsThatCannotBeCastAreRefusedBeforeAnythingIsPaidLockedOrPopped) {
    ControllableCharacter* c = Make("Caster", false);
    ASSERT_TRUE(c);
    // The three spells fail for different reasons: an arm cast needs an arm box, a projectile cast
    // needs a projectile, and the last names a template that does not exist.
    auto arm = Area(0, 0, 0.1f);
    arm->RealiseNukeArea = false;  // an arm cast of a plain effect
    auto missile = Area(0, 0, 0.1f);
    missile->Nuke = true;  // a projectile cast of a plain effect
    auto unknown = Area(0, 0, 0.1f);
    unknown->RealisePrefabId = 9999;
    for (const auto& spell : {arm, missile, unknown}) {
        const int mp = c->StatComponent.Mp().Current();
        // Compared afterwards to show that no effect was created just to find out that it does not
        // fit.
        const size_t made = Made();
        c->ExecuteCastSpell(0, spell);
        EXPECT_EQ(c->StatComponent.Mp().Current(), mp);
        EXPECT_FALSE(c->InfoComponent.CurrentlyEventsLocked);
        EXPECT_EQ(c->executionEventPQ, ControllableCharacter::kNoEvent);
        EXPECT_EQ(Made(), made);
    }
    // With no spell handed in, the id is looked up and the failed search is logged.
    c->ExecuteCastSpell(987654, nullptr);
    EXPECT_TRUE(log.Contains("no spell 987654"));
    EXPECT_FALSE(c->InfoComponent.CurrentlyEventsLocked);
}

TEST_F(Spells, EachEffectReachesTheSideItNamesAndSelfAppliesOnceToTheCaster) {
    struct Case {
        TargetType type;
        // Health expected to be gained by each of the three bodies.
        int casterGain, allyGain, enemyGain;
    };
    const Case cases[] = {
        {TargetType::Self, 10, 0, 0},
        {TargetType::Allies, 10, 10, 0},  // the caster's own body counts as an ally
        {TargetType::Enemy, 0, 0, 10},
    };
    ControllableCharacter* caster = Make("Caster", true);
    ControllableCharacter* friendly = Make("Friend", true, {3, 0, 0});
    ControllableCharacter* foe = Make("Foe", false, {-3, 0, 0});
    ASSERT_TRUE(caster && friendly && foe);
    for (const Case& k : cases) {
        auto spell = std::make_shared<MetaSpell>(0);
        SpellDefine heal;
        heal.S_Definition = SpellDefinition::Restore;
        heal.TargetType = k.type;
        heal.tNumeric = {0};
        // The amount restored, applied within the call: no frame runs before health is read again.
        heal.iNumeric = {10};
        spell->SpellDefine = {heal};
        for (ControllableCharacter* who : {caster, friendly, foe}) {
            // With regeneration at 0, only the spell can change health, and the 50 taken off
            // leaves room for a gain of 10.
            who->StatComponent.Hp().SetRegenValue(0);
            who->StatComponent.Hp().RemoveCurrent(50);
        }
        const int before[] = {caster->StatComponent.Hp().Current(),
                              friendly->StatComponent.Hp().Current(),
                              foe->StatComponent.Hp().Current()};
        // Three bodies are found, so an effect on the caster that was applied per body would give
        // 30 and not the expected 10.
        std::vector<EntityWrapper*> found = {friendly->SkinComponent->wrapper(),
                                             foe->SkinComponent->wrapper(),
                                             caster->SkinComponent->wrapper()};
        manager->ApplyDefinitionSpell("Caster", true, found, spell);
        // Applying the spell empties the caller's list, so it is built again for each case.
        EXPECT_TRUE(found.empty());
        EXPECT_EQ(caster->StatComponent.Hp().Current() - before[0], k.casterGain);
        EXPECT_EQ(friendly->StatComponent.Hp().Current() - before[1], k.allyGain);
        EXPECT_EQ(foe->StatComponent.Hp().Current() - before[2], k.enemyGain);
    }
}

TEST_F(Spells, AHerbRegeneratesForItsSpanLocksUntilNearItsStartAndASecondRestartsIt) {
    ControllableCharacter* c = Make("Eater", false);
    ASSERT_TRUE(c);
    c->ExecuteHealing();
    EXPECT_TRUE(c->InfoComponent.CurrentlyEventsLocked);
    int regenOn = -1;
    // Looks for the first step, within 4 s, at which regeneration takes the herb's value of 6.
    for (int f = 1; f <= 200 && regenOn < 0; ++f) {
        Frames(1);
        if (c->StatComponent.Hp().RegenValue() == 6) regenOn = f;
    }
    // The 0.3 s alone are 15 steps, so a start at or before step 15 would mean the animation's
    // state was not waited for.
    ASSERT_GT(regenOn, 15);  // the animation's "ONFIRE" state, then 0.3 s
    EXPECT_FLOAT_EQ(c->StatComponent.Hp().RegenRate(), 0.1f);
    EXPECT_TRUE(c->protectBalance);
    // The lock and the protection end soon after regeneration starts, while the healing goes on.
    Seconds(0.62f);
    EXPECT_FALSE(c->InfoComponent.CurrentlyEventsLocked);
    EXPECT_FALSE(c->protectBalance);
    Seconds(3.0f);
    // A second herb starts the whole span over.
    c->ExecuteHealing();
    Seconds(1.0f);
    EXPECT_EQ(c->StatComponent.Hp().RegenValue(), 6);
    // Now 5.5 s after the second herb and about 9.1 s after the first began to heal. One span is
    // over 6.5 s after its herb, as the last check shows, so still healing here means that the
    // second herb started it again.
    Seconds(4.5f);
    EXPECT_EQ(c->StatComponent.Hp().RegenValue(), 6);
    Seconds(1.0f);
    EXPECT_EQ(c->StatComponent.Hp().RegenValue(), 0);
    // The rate is put back along with the value.
    EXPECT_EQ(c->StatComponent.Hp().RegenRate(), 0);
}

TEST_F(Spells, AHerbCutBeforeItsAnimationNeverHealsLaterAndDeathEndsItsRegeneration) {
    ControllableCharacter* c = Make("Eater", false);
    ASSERT_TRUE(c);
    c->ExecuteHealing();
    // Another action takes the body before the herb's state is reached.
    c->ExecuteCastSpell(0, Area(0.5f, 0, 0.6f));
    Seconds(3.0f);
    EXPECT_NE(c->StatComponent.Hp().RegenValue(), 6);
    EXPECT_TRUE(log.Contains("the herb was cut short"));

    Seconds(1.0f);
    c->ExecuteHealing();
    Seconds(1.5f);
    ASSERT_EQ(c->StatComponent.Hp().RegenValue(), 6);
    // Sets the flag alone, without the death routine: regeneration has to watch the flag itself
    // and stop within 1.1 s.
    c->dead = true;
    Seconds(1.1f);
    EXPECT_EQ(c->StatComponent.Hp().RegenValue(), 0);
}

TEST_F(Spells, AMissileFliesBySpeedEachStepAndHomesOnlyOnATargetInFront) {
    struct Case {
        engine::Vector3 target;
        bool turns;
    };
    // Both goals lie equally far to the side; one is ahead and the other behind, and the missile
    // turns only for the one ahead.
    const Case cases[] = {{{5, 0, 10}, true}, {{5, 0, -10}, false}};
    for (const Case& k : cases) {
        NukeBehaviour* n = Missile();
        ASSERT_TRUE(n);
        // The master's focus and the flying curve are neutralised, so that travel and turning come
        // from the speed and the goal alone.
        n->masterFocus.reset();
        n->flyingCurve = AnimationCurve::Constant(0);
        engine::SceneObject& goal = engine.CreateObject("Goal");
        goal.transform().SetPosition(k.target);
        n->FocusTarget(&goal);
        n->FixedMove();
        // One step covers the speed times 0.02 s, straight along z from the origin.
        EXPECT_NEAR(n->transform().position().z, n->snaryadSpeed * kStep, 1e-4);
        const bool turned = n->transform().forward().x > 1e-4f;
        EXPECT_EQ(turned, k.turns) << k.target.z;
        // A target that goes away is simply no longer followed.
        engine.DestroyImmediate(&goal);
        Frames(1);
        n->FixedMove();
        // The focus empties itself once its object is destroyed, and the missile can still be
        // moved.
        EXPECT_FALSE(n->targetFocus);
        n->ReturnToPool();
    }
}

TEST_F(Spells, TheImpactFilterReportsOnlyOnceAndOnlyWhatItShould) {
    const std::string foe = "Foe", own = "Own";
    struct Case {
        const char* what;
        int layer;
        const std::string* owner;
        bool ally;
        bool ignore, byBody;
        // Calls expected to the position listeners and to the body callback.
        int positionCalls, bodyCalls;
    };
    const Case cases[] = {
        {"body layer", kCharacterBodyLayer, &foe, false, false, false, 0, 0},
        {"NPC body layer", kNpcBodyLayer, &foe, false, false, false, 0, 0},
        {"ignored", kHitBoxLayer, &foe, false, true, false, 0, 0},
        {"own side", kHitBoxLayer, &own, true, false, false, 0, 0},
        {"enemy, position", kHitBoxLayer, &foe, false, false, false, 1, 0},
        {"enemy, body", kHitBoxLayer, &foe, false, false, true, 0, 1},
        {"scenery, position", 0, nullptr, false, false, false, 1, 0},
        {"scenery, body", 0, nullptr, false, false, true, 0, 0},
    };
    for (const Case& k : cases) {
        NukeBehaviour* n = Missile();
        ASSERT_TRUE(n);
        // The missile is on side true, so a body with Ally true is its own side and is passed
        // over.
        n->Target(true);
        engine::Collider& other = Thing(k.layer, k.owner, k.ally);
        // An ignored collider is skipped even though it belongs to an enemy.
        if (k.ignore) n->SetIgnore({&other});
        int positions = 0, bodies = 0;
        engine::Vector3 at;
        n->OnCollised.push_back([&](const engine::Vector3& p) {
            ++positions;
            at = p;
        });
        if (k.byBody)
            n->SetPrimaryCollised([&](EntityWrapper&, const engine::Vector3& p) {
                ++bodies;
                at = p;
            });
        n->Impact(other);
        // The second impact must add nothing, since a missile is spent by its first.
        n->Impact(other);
        EXPECT_EQ(positions, k.positionCalls) << k.what;
        EXPECT_EQ(bodies, k.bodyCalls) << k.what;
        if (positions + bodies > 0) {
            EXPECT_EQ(at, other.transform().position()) << k.what;
        }  // the node, not a contact
        n->ReturnToPool();
    }
}

TEST_F(Spells, AStuckProjectileFollowsWhatItHitAndNoPooledOneStaysOnTheMovingList) {
    const std::string foe = "Foe";
    const size_t moving = manager->movingCount();
    const size_t made = Made();
    for (int round = 0; round < 3; ++round) {
        NukeBehaviour* n = Missile();
        ASSERT_TRUE(n);
        n->WantFmove = false;  // the shot lists it whatever the template says
        n->WantParenting = true;
        n->Target(true);
        manager->AddSubjectForFixedMove(*n);
        engine::Collider& box = Thing(kHitBoxLayer, &foe);
        n->Impact(box);
        EXPECT_EQ(n->transform().parent(), &box.transform());
        // Sticking takes the missile off the moving list; otherwise it would go on flying from
        // inside what it hit.
        EXPECT_EQ(manager->movingCount(), moving);
        const engine::Vector3 offset = n->transform().position() - box.transform().position();
        // Moves the box by 2 along x; a missile attached to it keeps the same offset.
        box.transform().SetPosition(box.transform().position() + engine::Vector3(2, 0, 0));
        EXPECT_NEAR((n->transform().position() - box.transform().position() - offset).magnitude(),
                    0, 1e-4);
        // Shot again and back to the pool unspent.
        n->ReturnToPool();
        NukeBehaviour* again = Missile();
        // The pool hands out the same object, so what the earlier shot left behind, its parent or
        // its place on the list, would show up here.
        ASSERT_EQ(again, n);
        manager->AddSubjectForFixedMove(*again);
        again->ReturnToPool();
        // Going back unspent must also take it off the list, or the list would move an object
        // resting in the pool.
        EXPECT_EQ(manager->movingCount(), moving);
    }
    EXPECT_LE(Made(), made + 1);  // reused, not made again

    // Stuck in a body that goes back to the pool: back to its own pool, not inside the body.
    ControllableCharacter* victim = Make("Victim", false);
    ASSERT_TRUE(victim);
    NukeBehaviour* n = Missile();
    ASSERT_TRUE(n);
    n->Target(true);
    n->WantParenting = true;
    // The victim's own hit boxes are used, so the missile really hangs inside a pooled body.
    const auto hitBoxes = victim->SkinComponent->GetWrapperHitCollisions();
    ASSERT_FALSE(hitBoxes.empty());
    n->Impact(*hitBoxes.front());
    ASSERT_EQ(n->transform().parent(), &hitBoxes.front()->transform());
    const size_t out = Out(kFireball);
    manager->RemoveControlledEntity("Victim");
    Frames(1);
    // Removing the body must free the missile as well. Left attached, it would rest inside the
    // body and come out again with it.
    EXPECT_EQ(Out(kFireball), out - 1);
    EXPECT_TRUE(pool->poolManager()->IsResting(*n));
}

TEST_F(Spells, ArmBoxesReportEachEnemyBodyOnceThroughEitherHandAndTheLeftHandIsNeverPooledAlone) {
    struct Case {
        int templ;
        bool touchLeft;
        int reports;
    };
    const Case cases[] = {
        {kArmSlash, false, 1}, {kArmSlashTwin, false, 1}, {kArmSlashTwin, true, 1}};
    ControllableCharacter* caster = Make("Caster", true);
    ASSERT_TRUE(caster);
    for (const Case& k : cases) {
        const size_t out = Out(k.templ);
        // Goes through the caster, so the box takes its side from it.
        auto* box = dynamic_cast<ArmBoxBehaviour*>(caster->ArmRealiseSpell(k.templ, true));
        ASSERT_TRUE(box);
        int reports = 0;
        // Added after the box was enabled, as the caster does.
        box->OnCollisedWrapper.push_back([&](EntityWrapper&) { ++reports; });
        const std::string foe = "Foe";
        // Two colliders on two separate bodies that share one owner id. A single report therefore
        // shows that hits are told apart by owner and not by collider.
        engine::Collider& a = Thing(kHitBoxLayer, &foe);
        engine::Collider& b = Thing(kHitBoxLayer, &foe);
        ArmBoxBehaviour* left = box->SecondHand();
        // Only the twin template brings a left box.
        EXPECT_EQ(left != nullptr, k.templ == kArmSlashTwin);
        ArmBoxBehaviour& toucher = k.touchLeft && left ? *left : *box;
        toucher.Touch(a);
        box->Touch(b);
        // The left hand meets a foe the pair has already reported, so the two hands must share one
        // record of who was hit.
        if (left) left->Touch(b);
        EXPECT_EQ(reports, k.reports) << k.templ << " left " << k.touchLeft;
        // When its lifetime is over the main box goes back to the pool and takes the left one with
        // it, attached and switched off, so the pair comes out whole next time.
        Seconds(box->lifeTime + 0.1f);
        EXPECT_EQ(Out(k.templ), out) << k.templ;
        if (left) {
            EXPECT_EQ(left->transform().parent(), &box->transform());
            EXPECT_FALSE(left->gameObject().activeSelf());
        }
    }
}

TEST_F(Spells, AShotNeverUsesAnArrowThatWentBackToThePoolWhileHeld) {
    ControllableCharacter* archer = Make("Archer", false);
    ASSERT_TRUE(archer);
    archer->SetWeapon(kHuntingBow, 0, false);
    archer->PrepareArrow();
    // The archer keeps a hold on the drawn arrow until the shot.
    EffectObject* drawn = archer->InfoComponent.CashedNuke.get();
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(archer->HoldsArrow(*drawn));
    const size_t moving = manager->movingCount();
    drawn->ReturnToPool();
    // Someone else takes the same arrow from the pool meanwhile.
    SubjectEntity* other = pool->Pop(kArrow);
    // The pool gives out the very object the archer still remembers, so the address alone cannot
    // tell whether it is still the archer's arrow.
    EXPECT_EQ(other, drawn);
    other->Enable();
    archer->ShotNuke({0, 1.5f, 0}, {0, 0, 0});
    // A shot that used the stale hold would put the other taker's arrow on the moving list. The
    // hold is dropped instead.
    EXPECT_EQ(manager->movingCount(), moving);
    EXPECT_FALSE(archer->InfoComponent.CashedNuke);
}

TEST_F(Spells, AFootMakesOneStepEffectPerTaggedSurfaceUntilItLeaves) {
    engine::SceneObject& foot = engine.CreateObject("Foot");
    auto* step = foot.AddComponent<StepCollision>();
    step->stepVieha = kStepDust;
    engine::Collider& stone = Thing(0);
    stone.gameObject().SetTag("Tile_1");
    engine::Collider& bare = Thing(0);
    struct Case {
        engine::Collider* surface;  // null: the foot leaves
        size_t effects;
    };
    // Contact with the untagged surface makes no effect but still holds the foot: the stone
    // touched straight after it adds nothing, and only after leaving does the stone make a second
    // one. No frames run, so earlier effects stay counted.
    const Case cases[] = {{&stone, 1}, {&stone, 1},  {nullptr, 1}, {&bare, 1},
                          {&stone, 1}, {nullptr, 1}, {&stone, 2}};
    const size_t before = Out(kStepDust);
    for (const Case& k : cases) {
        if (k.surface)
            step->Enter(*k.surface);
        else
            step->Exit();
        EXPECT_EQ(Out(kStepDust) - before, k.effects);
    }
}

TEST_F(Spells, TheBlinkPulsesAfterItsPauseAndAlternatesItsPausesAtTwoFrameRates) {
    // Stepped at 50 and 60 frames a second; the expected times are the same, with tolerances that
    // grow with the frame.
    for (float dt : {0.02f, 1.0f / 60}) {
        RenderMeshShape shape;
        float t = 0, firstPulse = -1, secondPulse = -1, peak = 0;
        // Eight seconds cover both pulses: the first near 2.65 s, the second near 2.653 + 0.18 +
        // 3.653 = 6.49 s.
        for (int i = 0; t < 8.0f; ++i) {
            t += dt;
            const float w = shape.Step(dt);
            peak = std::max(peak, w);
            if (w > 0 && firstPulse < 0) firstPulse = t;
            // More than a second must have passed since the first pulse began, so the rest of that
            // pulse is not taken for the second.
            if (w > 0 && firstPulse > 0 && t > firstPulse + 1 && secondPulse < 0) secondPulse = t;
        }
        EXPECT_NEAR(firstPulse, 2.653f, dt + 1e-3f) << dt;
        // The pulse lasts about 0.18 s, then a pause one second longer than the first.
        EXPECT_NEAR(secondPulse - firstPulse, 3.653f + 0.18f, 2 * dt + 0.03f) << dt;
        EXPECT_GT(peak, 180);
        // The weight may pass the pulse's peak by up to one frame's growth: at 0.02 s the limit is
        // 100 + 1200 * 0.10 = 220.
        EXPECT_LE(peak, 100 + 1200 * (0.08f + dt) + 1e-2f) << dt;
    }
}

TEST_F(Spells, TheSpellCheckNamesUnfitTemplatesAndSpellsThatAreNeverReleased) {
    std::vector<MetaSpell> shipped;
    // Spell numbers run on from 0, and the first one missing ends the loop.
    for (int i = 0; auto spell = pool->GetMetaSpell(i); ++i) shipped.push_back(*spell);
    ASSERT_FALSE(shipped.empty());
    // The game's own spells must give no problem, or the cases below would prove little.
    EXPECT_TRUE(CheckSpellTemplates(shipped, *pool).empty());

    struct Case {
        bool area, nuke;
        int templ;
        float cast, turning;
        const char* problem;
    };
    const Case cases[] = {
        {true, true, kBurst, 0, 1, "/Spells/0/RealisePrefabId: template 42 is not a projectile"},
        {false, false, kFireball, 0, 1, "/Spells/0/RealisePrefabId: template 41 is not an arm box"},
        {true, false, 9999, 0, 1, "/Spells/0/RealisePrefabId: no template 9999"},
        {true, false, kBurst, 0.5f, 0.5f, "/Spells/0/MoneveurTime: not above CastTime"},
    };
    for (const Case& k : cases) {
        MetaSpell s(0);
        s.RealiseNukeArea = k.area;
        s.Nuke = k.nuke;
        s.RealisePrefabId = k.templ;
        s.CastTime = k.cast;
        s.MoneveurTime = k.turning;
        const auto problems = CheckSpellTemplates({s}, *pool);
        // Each case breaks one rule and keeps the others, so exactly one problem may come back.
        ASSERT_EQ(problems.size(), 1u) << k.problem;
        EXPECT_EQ(problems[0].file, "data/Spells_Storage.json");
        EXPECT_NE(problems[0].ToString().find(k.problem), std::string::npos)
            << problems[0].ToString();
    }
}

}  // namespace
}  // namespace tharnvale::testing
