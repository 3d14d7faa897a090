// The held weapon's hit detection: the sweep and the trigger report each character once per
// window, the side rules, arming and disarming, trails, the enchantment glow, the shipped
// weapons' hit boxes, and the attack data a weapon cannot play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/physics/box_collider.h"
#include "engine/render/rendering.h"
#include "game/characters/body/simple_wrapper.h"
#include "game/characters/entity_manager_hooks.h"
#include "game/characters/weapons/attack_data_check.h"
#include "game/characters/weapons/weapon_object.h"

namespace tharnvale {
namespace {

// Target() puts its hit box on this layer, and so does the test for the loose box that stops a
// ray. The fists and shipped weapons keep their own trigger boxes on layer 2.
constexpr int kHitLayer = 16;

// Characters simulated elsewhere, for the rule that NPCs do not hit NPCs.
class RemoteIds : public IEntityManagerHooks {
public:
    std::vector<std::string> remote;
    bool IsLocalCharacter(const std::string& id) const override {
        return std::find(remote.begin(), remote.end(), id) == remote.end();
    }
    void AddSubjectForFixedMove(SubjectEntity&) override {}
    void RemoveSubjectForFixedMove(SubjectEntity&) override {}
};

// Gives each test its own engine, a "Sword" and a list of reported hits. The raw pointers refer to
// components of engine objects, so they are good only while the engine and that object live.
class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        EntityManagerHooks::Install(&hooks);
        weapon = MakeWeapon("Sword");
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it has to be taken back
        // before the fixture is destroyed, or it would dangle into the next test.
        EntityManagerHooks::Install(nullptr);
        engine::Log::SetStderr(true);
    }

    // Builds a weapon the sweep can work with: a base point, a tip half a unit above it, a trail
    // and a callback. Tests that need a second blade call it again and link the two through
    // secondWeaponObject.
    WeaponObject* MakeWeapon(const std::string& name) {
        engine::SceneObject& o = engine.CreateObject(name);
        auto* w = o.AddComponent<WeaponObject>();
        engine::SceneObject& base = engine.CreateObject("Base", &o.transform());
        engine::SceneObject& tip = engine.CreateObject("Tip", &o.transform());
        tip.transform().SetLocalPosition({0, 0.5f, 0});
        w->SchemePoints = {&base, &tip};
        w->weaponTrail = o.AddComponent<engine::WeaponTrail>();
        // The name is captured by value because the callback outlives this call. As a prefix it
        // tells who struck as well as who was struck.
        w->CollisedWrapper = [this, name](const std::string& id, const engine::Vector3&, bool) {
            hits.push_back(name + ">" + id);
        };
        return w;
    }

    // A character's body at x with one hit box; returns the box.
    engine::BoxCollider* Target(const std::string& id, float x, bool ally = false) {
        engine::SceneObject& body = engine.CreateObject("Body " + id);
        body.transform().SetPosition({x, 0, 0});
        // The id sits on the body and the box on a child, so a hit on the box has to be traced to
        // its parent before it can be reported.
        auto* wrapper = body.AddComponent<SimpleWrapper>();
        wrapper->OwnerGUID = id;
        wrapper->Ally = ally;
        engine::SceneObject& box = engine.CreateObject("HitBox", &body.transform());
        box.SetLayer(kHitLayer);
        auto* collider = box.AddComponent<engine::BoxCollider>();
        collider->SetSize({0.6f, 2.0f, 0.6f});
        collider->SetIsTrigger(true);
        return collider;
    }

    // Arms at `from` and sweeps once to `to`.
    void Swing(WeaponObject& w, float from, float to) {
        w.transform().SetPosition({from, 0, 0});
        // The arming falls between the two moves, so the single IUpdate has the whole stretch from
        // `from` to `to` to cover. The weapon is left armed: a later IUpdate still belongs to the
        // same window.
        w.ArmBox(WeaponObject::kWeaponBox, true);
        w.transform().SetPosition({to, 0, 0});
        w.IUpdate(0.02f);
    }

    engine::Engine engine;
    RemoteIds hooks;
    WeaponObject* weapon = nullptr;
    std::vector<std::string> hits;
};

TEST_F(WeaponTest, OneHitPerWindowPerTargetAndEveryTargetOnTheWay) {
    Target("A", -2);
    Target("B", 2);
    // One step carries the blade ten units, far past both 0.6-wide bodies, so only a test of the
    // path finds them; a test of the end position would miss both. The expected order is the order
    // along the way.
    Swing(*weapon, -5, 5);
    EXPECT_EQ(hits, (std::vector<std::string>{"Sword>A", "Sword>B"}));

    // Back through both in the same window: nothing new.
    weapon->transform().SetPosition({-5, 0, 0});
    weapon->IUpdate(0.02f);
    EXPECT_EQ(hits.size(), 2u);

    // A new window hits them again.
    hits.clear();
    // Clearing hits empties only the test's record. It is the ArmBox inside Swing that must make
    // the weapon forget whom it has struck.
    Swing(*weapon, -5, 5);
    EXPECT_EQ(hits, (std::vector<std::string>{"Sword>A", "Sword>B"}));
}

TEST_F(WeaponTest, SideRules) {
    // A side is two flags: FF marks a hostile weapon, Ally a friend of the player. A weapon
    // without FF hits whoever is not an ally; one with FF hits allies, and others only if they are
    // simulated elsewhere.
    struct Case {
        const char* name;
        bool hostileWeapon;
        bool targetAlly;
        bool targetRemote;
        bool hit;
    } cases[] = {
        {"player hits an enemy", false, false, false, true},
        {"player spares an ally", false, true, false, false},
        {"npc hits an ally", true, true, false, true},
        {"npc spares an npc", true, false, false, false},
        {"npc hits a character simulated elsewhere", true, false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "T" + std::to_string(n);
        // The id uses n before the increment and the place uses it after: T0 stands at 100, T1 at
        // 200, up to T4 at 500. Swinging from x - 3 to x + 3 therefore meets only the row's own
        // target, though the earlier ones are still in the scene.
        const float x = 100.0f * static_cast<float>(++n);
        Target(id, x, c.targetAlly);
        if (c.targetRemote) hooks.remote.push_back(id);
        weapon->FF = c.hostileWeapon;
        hits.clear();
        Swing(*weapon, x - 3, x + 3);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u);
    }
}

TEST_F(WeaponTest, AnAllyOrAnUnknownBoxStopsTheRayButTheOwnersBoxesAreSkipped) {
    Target("A", -2);
    Target("Friend", 0, true);
    Target("B", 2);
    // The three stand in line at -2, 0 and 2. B is an enemy like A, but the ray ends at Friend
    // before it gets there.
    Swing(*weapon, -5, 5);
    EXPECT_EQ(hits, (std::vector<std::string>{"Sword>A"}));

    // A box without a body wrapper stops it too.
    hits.clear();
    engine::SceneObject& loose = engine.CreateObject("Loose");
    loose.transform().SetPosition({48, 0, 0});
    loose.SetLayer(kHitLayer);
    loose.AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Target("C", 50);
    Swing(*weapon, 45, 55);
    EXPECT_TRUE(hits.empty());

    // The owner's own box in the way is passed over.
    hits.clear();
    // Self is not an ally, so without the ignore list it would be reported like any enemy. The
    // list holds colliders, not ids.
    weapon->SetIgnore({Target("Self", 98)});
    Target("D", 102);
    Swing(*weapon, 95, 105);
    EXPECT_EQ(hits, (std::vector<std::string>{"Sword>D"}));
}

TEST_F(WeaponTest, DisarmedOrWithoutSchemePointsItHitsNothing) {
    Target("A", 0);
    Swing(*weapon, -5, 5);
    hits.clear();
    weapon->ArmBox(WeaponObject::kWeaponBox, false);
    weapon->ClearBeginEnable();
    weapon->IUpdate(0.02f);
    weapon->transform().SetPosition({-5, 0, 0});
    weapon->IUpdate(0.02f);
    EXPECT_TRUE(hits.empty());

    // A sweep needs the two ends of an edge, and with the tip dropped there is none. Swing opens a
    // new window, so the silence is not due to A having been struck before.
    weapon->SchemePoints.resize(1);
    Swing(*weapon, -5, 5);
    EXPECT_TRUE(hits.empty());
}

TEST_F(WeaponTest, TheSweepAndTheTriggerReportATargetOnce) {
    engine::BoxCollider* box = weapon->gameObject().AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetEnabled(false);
    weapon->hitCollision = box;
    Target("A", 0);
    weapon->transform().SetPosition({0, 0, 0});
    weapon->ArmBox(WeaponObject::kWeaponBox, true);
    engine.Frame(0.05f);
    EXPECT_EQ(hits, (std::vector<std::string>{"Sword>A"}));
    // The way out crosses a target the engine frame has already reported. The trigger and the
    // sweep must share one list of struck ids, or A would count twice.
    weapon->transform().SetPosition({-3, 0, 0});
    weapon->IUpdate(0.02f);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(WeaponTest, ASwingDisarmsEveryBoxItArmedWhenItEnds) {
    WeaponObject* pair = MakeWeapon("Pair");
    WeaponObject* offHand = MakeWeapon("OffHand");
    pair->useSecond = true;
    pair->secondWeaponObject = &offHand->gameObject();
    {
        // Leaving the inner scope destroys this object, and that is how a swing ends. Closing the
        // boxes there covers a swing that is cut short before its data closes them.
        WeaponSwing swing(pair);
        swing.Arm(2, true);
        EXPECT_TRUE(pair->castEnabled);
        EXPECT_TRUE(offHand->castEnabled);
        // The data closes only the first box; the second is left open when the swing ends.
        swing.Arm(0, false);
        EXPECT_TRUE(offHand->castEnabled);
    }
    EXPECT_FALSE(pair->castEnabled);
    EXPECT_FALSE(offHand->castEnabled);
}

TEST_F(WeaponTest, BoxAndTrailNumbersTheWeaponDoesNotHaveDoNothing) {
    weapon->useSecond = true;  // but no second object
    // With no second object this number has nothing to act on. It must not fall back to the first
    // blade, or data meant for an off hand would arm the wrong box.
    weapon->ArmBox(WeaponObject::kSecondBox, true);
    EXPECT_FALSE(weapon->castEnabled);
    weapon->ShowXTrail(1.0f, WeaponObject::kSecondBox);
    EXPECT_FALSE(weapon->weaponTrail->emitting());
    // Number 2 asks for both boxes, so the blade that exists is armed and the missing one passed
    // over.
    weapon->ArmBox(2, true);
    EXPECT_TRUE(weapon->castEnabled);
    weapon->ShowXTrail(1.0f, 2);
    EXPECT_TRUE(weapon->weaponTrail->emitting());
    // The trail runs on the weapon's step.
    weapon->IUpdate(0.5f);
    EXPECT_NEAR(weapon->weaponTrail->timeLeft(), 0.5f, 1e-4f);
}

TEST_F(WeaponTest, PoolReturnDropsCallbacksAndHitList) {
    Target("A", 0);
    // The swing leaves A on the list and the callback set, so Disable has something to drop. A
    // callback kept in the pool would report the next user's hits to the last one.
    Swing(*weapon, -5, 5);
    weapon->Disable();
    EXPECT_TRUE(weapon->cashedGuids.empty());
    EXPECT_FALSE(weapon->CollisedWrapper);
    weapon->Enable();
    EXPECT_FALSE(weapon->castEnabled);
}

// A glow mesh on a child of the weapon, with a material of its own as a template's would be.
engine::MeshRenderer* AddGlow(WeaponObject& w) {
    engine::SceneObject& glow = w.gameObject().engine().CreateObject("Glow", &w.transform());
    auto* renderer = glow.AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<engine::Material>("Glow"));
    w.EnchantEffect = renderer;
    return renderer;
}

TEST_F(WeaponTest, EnchantLevelsShowOrHideTheGlowOfBothBlades) {
    WeaponObject* pair = MakeWeapon("Pair");
    WeaponObject* offHand = MakeWeapon("OffHand");
    pair->useSecond = true;
    pair->secondWeaponObject = &offHand->gameObject();
    AddGlow(*pair);
    AddGlow(*offHand);
    const engine::Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case {
        int level;
        engine::Color given;
        bool shown;
        float width;
        engine::Color rim;  // level 0 leaves the colour as it was
    } cases[] = {{3, red, true, 8.04f, red},
                 {0, blue, false, 15.0f, red},
                 {20, blue, true, 8.04f, blue},
                 {-1, red, true, 8.04f, red}};
    // The rows run on the same pair and build on each other. The first paints the rim red; level 0
    // hides the glow and ignores the blue it is given, so red remains; level 20 then writes blue.
    // Level -1 shows the glow just as a positive one does.
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Called on the main blade alone, while the loop below checks both, so the call has to
        // pass the level on to the second object.
        pair->SetEnchantValue(c.level, c.given);
        for (WeaponObject* w : {pair, offHand}) {
            EXPECT_EQ(w->GlowShown(), c.shown);
            const engine::Material& m = w->EnchantEffect->material();
            EXPECT_FLOAT_EQ(m.GetFloat("_RimWidth"), c.width);
            EXPECT_EQ(m.GetColor("_RimColor"), c.rim);
        }
    }
    // Taken from the pool the glow starts hidden, whatever it showed before.
    pair->SetEnchantValue(5, red);
    pair->Enable();
    EXPECT_FALSE(pair->GlowShown());
    // A weapon without a glow takes any level quietly.
    weapon->SetEnchantValue(4, red);
    EXPECT_FALSE(weapon->GlowShown());
}

TEST_F(WeaponTest, CopiesOfOneTemplateKeepTheirOwnGlow) {
    engine::SceneObject* first = engine.scenes().Instantiate("IronSword");
    engine::SceneObject* second = engine.scenes().Instantiate("IronSword");
    ASSERT_TRUE(first && second);
    WeaponObject* a = first->GetComponent<WeaponObject>();
    WeaponObject* b = second->GetComponent<WeaponObject>();
    ASSERT_TRUE(a->EnchantEffect && b->EnchantEffect);
    // Only the first copy is written. The second must keep width 15 and a white rim, which holds
    // only if the write goes to a material of the first copy's own.
    a->SetEnchantValue(7, engine::Color(0, 1, 0, 1));
    EXPECT_TRUE(a->GlowShown());
    EXPECT_FALSE(b->GlowShown());
    EXPECT_FLOAT_EQ(a->EnchantEffect->material().GetFloat("_RimWidth"), 8.04f);
    EXPECT_FLOAT_EQ(b->EnchantEffect->material().GetFloat("_RimWidth"), 15.0f);
    EXPECT_EQ(b->EnchantEffect->material().GetColor("_RimColor"), engine::Color(1, 1, 1, 1));
    // The shared material everyone else draws with is untouched.
    auto shared = engine.System<engine::Rendering>().SharedMaterial("EnchantGlow");
    ASSERT_TRUE(shared);
    EXPECT_FLOAT_EQ(shared->GetFloat("_RimWidth"), 15.0f);
}

// Bare hands are a weapon too: every body's fists sweep from knuckle to knuckle tip and
// carry a trigger box of their own, disarmed at rest, or an unarmed punch would meet nothing.
TEST_F(WeaponTest, EveryBodysFistsSweepAndCarryAHitBox) {
    for (const char* name :
         {"HumanMale", "HumanFemale", "KnightBody", "SkeletonBody", "WardenBody", "CultistBody"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* body = engine.scenes().Instantiate(name);
        ASSERT_TRUE(body);
        engine::Transform* hand = body->transform().Find("Body/Spine/Hand.R/Fists");
        ASSERT_TRUE(hand);
        auto* fists = hand->gameObject().GetComponent<WeaponObject>();
        ASSERT_TRUE(fists);
        ASSERT_EQ(fists->SchemePoints.size(), 2u);
        ASSERT_TRUE(fists->SchemePoints[0] && fists->SchemePoints[1]);
        // Two points in one place would pass the checks above yet give the sweep no edge, so a
        // least length is asked for.
        EXPECT_GT(engine::Vector3::Distance(fists->SchemePoints[0]->transform().position(),
                                            fists->SchemePoints[1]->transform().position()),
                  0.2f);
        ASSERT_TRUE(fists->hitCollision);
        EXPECT_TRUE(fists->hitCollision->isTrigger());
        EXPECT_FALSE(fists->hitCollision->enabled());
        EXPECT_EQ(fists->hitCollision->gameObject().layer(), 2);
        engine.Destroy(body);
    }
}

TEST_F(WeaponTest, ShippedWeaponsRestDisarmedAndTheirBladeBoxHitsWhenArmed) {
    for (const char* name : {"IronSword", "Claymore", "DuelRapier", "BanditAxe", "AshStaff",
                             "HuntingBow", "TwinBlades"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* object = engine.scenes().Instantiate(name);
        ASSERT_TRUE(object);
        auto* w = object->GetComponent<WeaponObject>();
        w->Enable();
        std::vector<WeaponObject*> blades = {w};
        if (w->useSecond) blades.push_back(w->SecondWeapon());
        for (WeaponObject* blade : blades) {
            ASSERT_TRUE(blade);
            ASSERT_TRUE(blade->hitCollision);
            EXPECT_TRUE(blade->hitCollision->isTrigger());
            EXPECT_FALSE(blade->hitCollision->enabled());
            EXPECT_EQ(blade->hitCollision->gameObject().layer(), 2);
            EXPECT_FALSE(blade->GlowShown());
            blade->EnableCollision(true);
            EXPECT_TRUE(blade->hitCollision->enabled());
            blade->EnableCollision(false);
            EXPECT_FALSE(blade->hitCollision->enabled());
        }
        engine.Destroy(object);
    }

    // The box sits on a child along the blade; its entries still reach the weapon.
    engine::SceneObject* sword = engine.scenes().Instantiate("IronSword");
    auto* w = sword->GetComponent<WeaponObject>();
    w->CollisedWrapper = [this](const std::string& id, const engine::Vector3&, bool) {
        hits.push_back("IronSword>" + id);
    };
    sword->transform().SetPosition({0, 0, 0});
    // The target's box is 0.6 wide and so reaches from -0.1 to 0.5 along x. It covers the sword's
    // place at the origin, and the weapon need not move to touch it.
    Target("A", 0.2f);
    w->ArmBox(WeaponObject::kWeaponBox, true);
    engine.Frame(0.05f);
    EXPECT_EQ(hits, (std::vector<std::string>{"IronSword>A"}));
}

TEST_F(WeaponTest, AttackDataTheWeaponCannotPlayIsReported) {
    // Makes one combo step with a segment for each number, arming that box: step({0, 1}) has
    // segment 0 for the weapon's own box and segment 1 for the second.
    auto step = [](std::vector<int> boxes) {
        HitInfo hit;
        for (int b : boxes) hit.HSegments.push_back(HitSegment{.WeaponBoxNumber = b});
        return hit;
    };
    WeaponObject* pair = MakeWeapon("Pair");
    pair->useSecond = true;
    pair->secondWeaponObject = &MakeWeapon("OffHand")->gameObject();
    WeaponObject* bow = MakeWeapon("Bow");
    bow->WeaponType = WeaponObject::kBowType;

    struct Case {
        const char* name;
        WeaponObject* weapon;
        bool hasMoveSet;
        std::vector<HitInfo> combo;
        std::string problem;  // empty: none
    } cases[] = {
        {"fine", weapon, true, {step({0}), step({0, 0})}, ""},
        {"a pair arms both", pair, true, {step({1, 2})}, ""},
        {"second box on a single blade",
         weapon,
         true,
         {step({0}), step({0, 1})},
         "weapon 7, attack step 1: segment 1 arms hit box 1, which the weapon does not have"},
        {"both boxes on a single blade",
         weapon,
         true,
         {step({2})},
         "weapon 7, attack step 0: segment 0 arms hit box 2"},
        {"a bow step with two windows",
         bow,
         true,
         {step({0, 0})},
         "weapon 7, attack step 0: segment 1 is one the bow does not have"},
        {"no combo", weapon, true, {}, "weapon 7, attack step 0: move set 0 has no combo steps"},
        {"no move set", weapon, false, {}, "weapon 7, attack step 0: no move set 0"},
    };
    // Steps and segments count from 0: with {step({0}), step({0, 1})} on a single blade, step 0 is
    // fine and the complaint names step 1, segment 1. Number 2 on a single blade is reported
    // although ArmBox would arm the one blade for it, because the data asks for a box the weapon
    // lacks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AttackInfo info;
        info.ComboHits = c.combo;
        const auto problems = CheckAttackData(*c.weapon, 7, c.hasMoveSet ? &info : nullptr);
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
        } else {
            ASSERT_EQ(problems.size(), 1u);
            // A match found by rfind from position 0 can only be at the start, so this is a prefix
            // test: the message may go on after the expected words.
            EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        }
    }
}

}  // namespace
}  // namespace tharnvale
