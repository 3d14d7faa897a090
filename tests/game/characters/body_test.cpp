/*
 * Builds a SkinComponent from a record, changes its clothes, weapon, hair or colours, and checks
 * both what the component reports and what the pool has out. The two views belong together: a part
 * that was replaced must vanish from the component and also be back in the pool. Changes also land
 * in the record the body was given, so several tests read the record after calling a setter. The
 * counts cover the whole pool, so a second body alive in the same test adds to them.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "game/characters/body/skin_component.h"
#include "game/data/model/meta_item.h"
#include "tests/game/characters/body_fixture.h"

namespace tharnvale::testing {
namespace {

using Body = BodyTest;

// Record(0, 0, 0, 2) asks for gender 0, hair 0, first head object 0 and second head object 2. The
// bare clothes are not in the record; they come from the default wear of the gender.
TEST_F(Body, AMaleRebuildTakesTheGendersModelDefaultsHairHeadObjectsAndSegments) {
    SkinComponent body(Record(0, 0, 0, 2));
    ASSERT_FALSE(body.WrapperNullOrEmpty());
    EXPECT_EQ(body.wrapper()->ID, kHumanMale);
    EXPECT_TRUE(body.wrapper()->gameObject().activeSelf());
    EXPECT_EQ(body.WearIn(0)->ID, kBareTorsoMale);
    EXPECT_EQ(body.WearIn(1)->ID, kBareLegsMale);
    // Slot 2 is the helmet slot. The shipped defaults name nothing for it, so it stays null
    // instead of holding a bare part.
    EXPECT_EQ(body.WearIn(2), nullptr);
    EXPECT_EQ(body.WearIn(3)->ID, kBareHandsMale);
    EXPECT_EQ(body.hair()->ID, kHairShortMale);
    EXPECT_EQ(body.firstSpecial()->ID, kBeardMale);
    EXPECT_EQ(body.secondSpecial()->ID, kEyePatchMale);
    // The bare torso leaves the neck showing, in the skin copy of the model.
    EXPECT_EQ(body.ShownSegmentIndexes(), std::vector<int>{1});
    ASSERT_TRUE(body.Segments()[1]);
    EXPECT_EQ(body.Segments()[1]->ID, kNeckSegmentMale);
    // The segment must draw with the material the model hands out, not with a copy of equal value;
    // otherwise a later change of skin colour would leave the neck behind.
    EXPECT_EQ(body.Segments()[1]->skinnedMeshRenderer->GetMaterial(0),
              body.wrapper()->ExtractMat(0));
    // Index 2 of {10, 20, 30, 40} is 30 and index 3 is 40. The first reading goes through the
    // component, the second through the mesh, so both must have received the record's list.
    EXPECT_EQ(body.GetBlendShapeValue(2), 30);
    EXPECT_EQ(body.wrapper()->skinnedMeshRenderer->GetBlendShapeWeight(3), 40);
}

TEST_F(Body, ManyRebuildsOfBothGendersKeepEveryCountAndMakeNothingOnceWarm) {
    auto male = Record(0, 0, 0, -1);
    auto female = Record(1, 1, -1, 1);
    SkinComponent body(male);
    auto round = [&](int i) {
        // Odd rounds are male and even ones female. The loop below ends with i = 41, which is odd,
        // and so leaves the male body standing.
        body.ReSetWrapperData(i % 2 ? male : female);
        body.EquipWear(kChainHauberk);
        body.EquipWear(kIronHelm);
        body.SetWeapon(kIronSword);
        // Takes the helm off again, so at the end of a round it must be back in the pool.
        body.UnEquipWear(2);
    };
    // Two rounds, one per gender, put all the objects the loop will ask for into the pool. From
    // then on 40 more rounds must be served from returned objects; a single part that failed to
    // come back would force a new one and raise Made().
    round(0);
    round(1);
    const size_t warm = Made();
    for (int i = 2; i < 42; ++i) round(i);
    EXPECT_EQ(Made(), warm);
    // The last rebuild was male: one of each of its parts is out, nothing of the female's.
    for (int id : {kHumanMale, kChainHauberkMale, kBareLegsMale, kBareHandsMale, kHairShortMale,
                   kBeardMale, kIronSwordTemplate})
        EXPECT_EQ(Out(id), 1u) << id;
    // The bare torso gave way to the hauberk and the helm was taken off. The male neck segment is
    // in as well: the helm covered it, and removing the helm does not ask for it again.
    for (int id : {kHumanFemale, kBareTorsoMale, kChainHauberkFemale, kHairBraidFemale,
                   kIronHelmMale, kNeckSegmentMale, kNeckSegmentFemale})
        EXPECT_EQ(Out(id), 0u) << id;
    EXPECT_FALSE(log.Contains("returned twice"));
}

// Release must empty the component as well as the pool counts, because a field left set would
// point at an object that the pool may hand to another body.
TEST_F(Body, ReleaseReturnsEveryPartOnceInOrderAndClearsItsField) {
    SkinComponent body(Record(0, 0, 0, 2));
    body.SetWeapon(kIronSword);
    body.EquipWear(kShield);
    body.ReturnUnusedPool();
    EXPECT_TRUE(body.WrapperNullOrEmpty());
    EXPECT_EQ(body.hair(), nullptr);
    EXPECT_EQ(body.firstSpecial(), nullptr);
    EXPECT_EQ(body.CashedWeapon, nullptr);
    EXPECT_TRUE(body.ShownSegmentIndexes().empty());
    for (int s = 0; s < kWearSlotCount; ++s) EXPECT_EQ(body.WearIn(s), nullptr);
    // The pool parents what comes back as its last child: the order of return.
    std::vector<std::string> returned;
    // The pool also keeps its templates under a child of its own, which is not a returned object
    // and is passed over.
    for (engine::Transform* t : pool->transform().children())
        if (t->gameObject().name() != "(object templates)")
            returned.push_back(t->gameObject().name());
    // Head objects go first, then hair, weapon, worn items by slot and the segment. The model
    // comes last, after the parts that were attached to it. ElementsAre also fixes the number of
    // entries, so a part returned twice or left out fails here.
    EXPECT_THAT(returned,
                ::testing::ElementsAre("BeardMale", "EyePatchMale", "HairShortMale", "IronSword",
                                       "BareTorsoMale", "BareLegsMale", "BareHandsMale",
                                       "RoundShield", "NeckMale", "HumanMale"));
    // A second release, and setters that need a model, return nothing more.
    body.ReturnUnusedPool();
    body.SetHair(0);
    body.UnEquipWeapon();
    EXPECT_FALSE(log.Contains("returned twice"));
    EXPECT_EQ(Out(kHumanMale), 0u);
}

// The same item id can lead to different templates: hauberk 2001 gives 20 on the female body and
// 19 on the male one, while shield 2006 gives 29 on both.
TEST_F(Body, AShieldUsesItsFirstTemplateForBothGendersAndOtherItemsTheGenders) {
    SkinComponent body(Record(1, 1));
    EXPECT_EQ(body.EquipWear(kShield)->ID, kRoundShield);
    EXPECT_EQ(body.EquipWear(kChainHauberk)->ID, kChainHauberkFemale);
    body.ReSetWrapperData(Record(0, 0));
    EXPECT_EQ(body.EquipWear(kShield)->ID, kRoundShield);
    EXPECT_EQ(body.EquipWear(kChainHauberk)->ID, kChainHauberkMale);
    // An item id without a definition yields null.
    EXPECT_EQ(body.EquipWear(999999), nullptr);
}

TEST_F(Body, WearIntoAnOccupiedSlotReturnsTheOldItemFirst) {
    SkinComponent body(Record(0, 0));
    // The pointer stays usable after the swap because the pool keeps the returned object resting
    // instead of destroying it.
    SkinWearObject* bare = body.WearIn(0);
    body.EquipWear(kChainHauberk);
    EXPECT_EQ(Out(kBareTorsoMale), 0u);
    EXPECT_TRUE(pool->poolManager()->IsResting(*bare));
    body.UnEquipWear(0);
    EXPECT_EQ(body.WearIn(0)->ID, kBareTorsoMale);
    // An empty slot still gets its default.
    body.UnEquipWear(0);
    // Taking off the default itself must end with one bare torso out; repeated calls may not pile
    // up copies.
    body.UnEquipWear(0);
    EXPECT_EQ(Out(kBareTorsoMale), 1u);
}

TEST_F(Body, UnequipSkipsADefaultOfZeroAsTheRebuildDoes) {
    // A default set naming template 0 (the male model) for the helmet slot.
    std::vector<DefaultWearSets> sets(2);
    // The position in the list is the slot and the value is a template, so slot 2 names template
    // 0. Zero has to count as no default here, just like -1.
    sets[0].defaultItemIds = {2, 3, 0, 4, -1, -1};
    sets[1].defaultItemIds = {5, 6, 0, 7, -1, -1};
    // The default sets are static and shared by all bodies, so the shipped value is kept and put
    // back at the end.
    const auto shipped = CharacterStaticInfo::Default_Wears;
    CharacterStaticInfo::Default_Wears = sets;
    {
        // The body lives in an inner scope and is gone before the shipped sets are restored, so
        // all its work is done with the altered ones.
        SkinComponent body(Record(0, 0));
        EXPECT_EQ(body.WearIn(2), nullptr);
        body.EquipWear(kIronHelm);
        body.UnEquipWear(2);
        EXPECT_EQ(body.WearIn(2), nullptr);
        // One model out is the body itself. A second would mean that the 0 had been taken from the
        // pool as a helmet.
        EXPECT_EQ(Out(kHumanMale), 1u);
        EXPECT_FALSE(log.Contains("wrong kind"));
    }
    CharacterStaticInfo::Default_Wears = shipped;
}

// Segments remember their last state: wearing an item can show or hide them, while taking one off
// decides nothing by itself.
TEST_F(Body, ASegmentStaysWantedUntilAnItemCoversIt) {
    SkinComponent body(Record(0, 0));
    body.EquipWear(kCloak);  // wants segment 0 shown
    EXPECT_EQ(Out(kHeadSegmentMale), 1u);
    body.UnEquipWear(4);  // nothing wants or covers it now: it stays
    EXPECT_EQ(Out(kHeadSegmentMale), 1u);
    EXPECT_EQ(Out(kNeckSegmentMale), 1u);
    // The bare torso that asked for the neck leaves the slot here, yet the neck remains, since
    // losing the item that wanted it is no reason to hide it.
    body.EquipWear(kChainHauberk);  // neither wants nor covers the neck
    EXPECT_EQ(Out(kNeckSegmentMale), 1u);
    body.EquipWear(kIronHelm);  // covers both
    EXPECT_EQ(Out(kHeadSegmentMale), 0u);
    EXPECT_EQ(Out(kNeckSegmentMale), 0u);
    EXPECT_TRUE(body.ShownSegmentIndexes().empty());
}

// The helmet, hair and head rule, with the helmet's two flags set per row.
struct HelmetCase {
    const char* situation;
    bool customMark, addCustomMark;
    int action;  // 0 EnableHelmet(true), 1 EnableHelmet(false), 2 SetHair, 3 UnEquipWear(2)
    // Expected activity after the action. The head value is used for the model's own renderer and
    // for the first head object too.
    bool hairShown, headShown;
};

class HelmetRule : public BodyTest, public ::testing::WithParamInterface<HelmetCase> {};

// The shipped helm has both flags set, so equipping it has already hidden hair and head before the
// row's flags are written. A row that expects them shown therefore proves that the action switches
// them back on, not merely that it leaves them alone.
TEST_P(HelmetRule, HairAndHeadFollowTheHelmet) {
    const HelmetCase c = GetParam();
    SkinComponent body(Record(0, 0, 0));
    SkinWearObject* helmet = body.EquipWear(kIronHelm);
    ASSERT_NE(helmet, nullptr);
    // The flags are changed on the worn object after the equip, so they take effect only when the
    // action below reads them.
    helmet->CustomMark = c.customMark;
    helmet->AddCustomMark = c.addCustomMark;
    switch (c.action) {
        case 0:
            body.EnableHelmet(true);
            break;
        case 1:
            body.EnableHelmet(false);
            break;
        case 2:
            body.SetHair(0);
            break;
        case 3:
            body.UnEquipWear(2);
            break;
    }
    EXPECT_EQ(body.hair()->gameObject().activeSelf(), c.hairShown) << c.situation;
    // Looks at the object carrying the model's renderer, not at the model's root, which would hide
    // the whole body.
    EXPECT_EQ(body.wrapper()->skinnedMeshRenderer->gameObject().activeSelf(), c.headShown)
        << c.situation;
    // The beard goes with the face, not with the hair: under CustomMark alone the hair is hidden
    // and the beard still shows.
    EXPECT_EQ(body.firstSpecial()->gameObject().activeSelf(), c.headShown) << c.situation;
}

// With the helmet shown, CustomMark hides the hair alone and AddCustomMark hides hair and head
// together. Setting new hair looks at CustomMark only and leaves the head showing, so
// AddCustomMark gives a different result for action 2 than for action 0. A hidden or removed
// helmet hides neither, whatever its flags.
INSTANTIATE_TEST_SUITE_P(
    Table, HelmetRule,
    ::testing::Values(HelmetCase{"shown, no flag", false, false, 0, true, true},
                      HelmetCase{"shown, CustomMark", true, false, 0, false, true},
                      HelmetCase{"shown, AddCustomMark", false, true, 0, false, false},
                      HelmetCase{"shown, both flags", true, true, 0, false, false},
                      HelmetCase{"hidden, both flags", true, true, 1, true, true},
                      HelmetCase{"new hair under a CustomMark helm", true, false, 2, false, true},
                      HelmetCase{"new hair, helm without CustomMark", false, true, 2, true, true},
                      HelmetCase{"helmet taken off", true, true, 3, true, true}));

TEST_F(Body, TheClosedHelmHidesHairAndFaceAndAHiddenHelmLetsNewHairShow) {
    SkinComponent body(Record(0, 0, 0));
    body.EquipWear(kIronHelm);  // the shipped male helm: both flags
    EXPECT_FALSE(body.hair()->gameObject().activeSelf());
    EXPECT_FALSE(body.wrapper()->skinnedMeshRenderer->gameObject().activeSelf());
    // The helm stays worn with both flags set, so the hair set next can show only if the component
    // remembers that the helmet is hidden.
    body.EnableHelmet(false);
    body.SetHair(0);  // the helmet is hidden: the new hair shows
    EXPECT_TRUE(body.hair()->gameObject().activeSelf());
}

// -1 is a valid choice and not an unknown id, so it must pass without the error that an id such as
// 77 logs.
TEST_F(Body, HairMinusOneMeansNoHairObject) {
    SkinComponent body(Record(0, -1));
    EXPECT_EQ(body.hair(), nullptr);
    EXPECT_EQ(body.record()->HrID, -1);
    body.SetHair(0);
    EXPECT_EQ(Out(kHairShortMale), 1u);
    // Going back to -1 must return the hair object to the pool, not just hide it.
    body.SetHair(-1);
    EXPECT_EQ(Out(kHairShortMale), 0u);
    // The body must serialise to the same text as its record, which holds only if SetHair has
    // written the new id into that record.
    EXPECT_EQ(body.SerializeCharacterWrapper(), body.record()->SerializeData());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "hair"));
}

TEST_F(Body, UnknownIdsInARecordAreLoggedAndTheRestIsBuilt) {
    // Hair 77 and head object 55 do not exist while second head object 2 does, so one bad id may
    // not stop the parts that follow it.
    SkinComponent body(Record(0, 77, 55, 2));
    EXPECT_TRUE(log.Contains("no hair 77 for the hair slot"));
    EXPECT_TRUE(log.Contains("no head object 55 for the first head object"));
    EXPECT_EQ(body.hair(), nullptr);
    EXPECT_EQ(body.firstSpecial(), nullptr);
    EXPECT_EQ(body.secondSpecial()->ID, kEyePatchMale);
    EXPECT_EQ(body.WearIn(0)->ID, kBareTorsoMale);
    // A wear template of the wrong kind goes back to the pool.
    EXPECT_EQ(body.SetWear(kHairShortMale), nullptr);
    EXPECT_TRUE(log.Contains("template 31 for the worn item is of the wrong kind"));
    EXPECT_EQ(Out(kHairShortMale), 0u);
    EXPECT_EQ(body.SetWear(4000), nullptr);
}

TEST_F(Body, AWeaponWithoutDefinitionLeavesTheHandAsItWas) {
    SkinComponent body(Record(0, 0));
    WeaponObject* sword = body.SetWeapon(kIronSword);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(&sword->transform().parent()->gameObject(), body.wrapper()->R_Hand_Anchor.get());
    // The definition must be found before the old weapon is given up; in the other order a bad id
    // would leave the hand empty.
    EXPECT_EQ(body.SetWeapon(424242), nullptr);
    EXPECT_TRUE(log.Contains("no weapon item 424242"));
    EXPECT_EQ(body.CashedWeapon.get(), sword);
    EXPECT_EQ(Out(kIronSwordTemplate), 1u);
}

TEST_F(Body, ATwinWeaponsOffHandGoesBackWithItsWeapon) {
    SkinComponent body(Record(0, 0));
    WeaponObject* twin = body.SetWeapon(kTwinBlades);
    ASSERT_NE(twin, nullptr);
    // Kept as a reference across the unequip, which works because the weapon rests in the pool and
    // is not destroyed.
    engine::Transform& offHand = twin->secondWeaponObject->transform();
    EXPECT_EQ(&offHand.parent()->gameObject(), body.wrapper()->L_Hand_Anchor.get());
    body.UnEquipWeapon();
    // The off-hand blade hangs from the model's left hand while in use. It must be put back under
    // its own weapon first, or it would stay on the body when the weapon leaves.
    EXPECT_EQ(offHand.parent(), &twin->transform());
    EXPECT_EQ(Out(kTwinBladesTemplate), 0u);
}

TEST_F(Body, ColourSettersKeepTheStoredAlphaAndSaturateSetsItAlone) {
    auto record = Record(0, 0);
    // The body works on this very record, so values written by its setters can be read here. The
    // alpha of 0.4 is what the colour setter has to preserve.
    record->EyeColor = engine::Color(0.1f, 0.2f, 0.3f, 0.4f);
    SkinComponent body(record);
    body.SetEyeColor(engine::Color(0.9f, 0.8f, 0.7f, 1.0f));
    EXPECT_EQ(record->EyeColor, engine::Color(0.9f, 0.8f, 0.7f, 0.4f));
    EXPECT_EQ(body.wrapper()->skinnedMeshRenderer->GetMaterial(1)->GetColor("_BColor"),
              engine::Color(0.9f, 0.8f, 0.7f, 0.4f));
    body.SetEyeColorSaturate(0.6f);
    EXPECT_EQ(body.GetEyeColor(), engine::Color(0.9f, 0.8f, 0.7f, 0.6f));
    body.SetLipColor(engine::Color(1, 0, 0, 0.1f));
    // The record never set a lip colour, so its alpha is the default, that of white; the 0.1
    // passed in is dropped.
    EXPECT_EQ(record->LipColor.a, engine::Color::white().a);
    body.SetLipColorSaturate(0.25f);
    EXPECT_EQ(body.wrapper()->skinnedMeshRenderer->GetMaterial(0)->GetColor("_MU"),
              engine::Color(1, 0, 0, 0.25f));
    body.SetEyeShadowColor(engine::Color(0.5f, 0.5f, 0.5f, 0.9f));
    EXPECT_EQ(record->EyeShadowColor.a, engine::Color::black().a);
    // Hair and head-object colours take all four channels; a head object not shown takes none.
    body.SetHrColor(engine::Color(0.1f, 0.1f, 0.1f, 0.5f));
    EXPECT_EQ(body.hair()->meshRenderer->GetMaterial(0)->color(),
              engine::Color(0.1f, 0.1f, 0.1f, 0.5f));
    // The record asks for no second head object, so there is nothing to colour and the stored
    // value stays clear.
    body.SetSecondSpecialColor(engine::Color(1, 1, 1, 1));
    EXPECT_EQ(body.GetSecondSpecialColor(), engine::Color::clear());
}

TEST_F(Body, SkinIsTheStripColourDoubledAndReachesTheSegmentCopies) {
    SkinComponent body(Record(0, 0));
    body.SetSkinColor(0.5f);
    // The position 0.5 on the strip gives a colour, and the material receives that colour times
    // two. GetSkinColor below returns the position, not the colour.
    const engine::Color expected = CharacterStaticInfo::GetColorByValue(0.5f) * 2.0f;
    EXPECT_EQ(body.wrapper()->skinnedMeshRenderer->GetMaterial(0)->color(), expected);
    EXPECT_EQ(body.Segments()[1]->skinnedMeshRenderer->GetMaterial(0)->color(), expected);
    EXPECT_FLOAT_EQ(body.GetSkinColor(), 0.5f);
}

// The states run in order on one hauberk, so each row starts from what the one before it left
// behind. State 35 takes the colour of 20. The last row goes back to 0, which resets the width to
// 15 but leaves the colour of 20 in place.
TEST_F(Body, EnchantGlowByState) {
    SkinComponent body(Record(0, 0));
    SkinWearObject* armour = body.EquipWear(kChainHauberk);
    ASSERT_EQ(armour->SkinRenderer->materialCount(), 2u);
    struct Case {
        int state;
        float width;
        engine::Color color;
    };
    // Read before any state is set, so it is the colour of a hauberk that has never glowed.
    const engine::Color untouched = armour->SkinRenderer->GetMaterial(0)->GetColor("_RimColor");
    for (const Case c :
         {Case{0, 15.0f, untouched},
          Case{10, armour->wantedEnchantMatRimWith, CharacterStaticInfo::GetEnchantColor(10)},
          Case{35, armour->wantedEnchantMatRimWith, CharacterStaticInfo::GetEnchantColor(20)},
          Case{0, 15.0f, CharacterStaticInfo::GetEnchantColor(20)}}) {
        body.SetWearState(0, c.state);
        for (size_t m = 0; m < 2; ++m) {
            EXPECT_FLOAT_EQ(armour->SkinRenderer->GetMaterial(m)->GetFloat("_RimWidth"), c.width)
                << c.state;
            EXPECT_EQ(armour->SkinRenderer->GetMaterial(m)->GetColor("_RimColor"), c.color)
                << c.state;
        }
    }
    // The copies are the item's own: another hauberk does not glow.
    SkinComponent other(Record(0, 0));
    SkinWearObject* second = other.EquipWear(kChainHauberk);
    EXPECT_FLOAT_EQ(second->SkinRenderer->GetMaterial(0)->GetFloat("_RimWidth"), 15.0f);
    EXPECT_NE(second->SkinRenderer->GetMaterial(0), armour->SkinRenderer->GetMaterial(0));
}

TEST_F(Body, AShieldGoesOnTheArmOrTheBack) {
    SkinComponent body(Record(0, 0));
    SkinWearObject* shield = body.EquipWear(kShield);
    // The shield has two stored offsets, one for the hand and one for the back. Parent and offset
    // must change together, or it would sit displaced on its new anchor.
    body.ArmShield(true);
    EXPECT_EQ(&shield->transform().parent()->gameObject(), body.wrapper()->L_Hand_Anchor.get());
    EXPECT_EQ(shield->transform().localPosition(), shield->OnHandpositionCustomObject);
    body.ArmShield(false);
    EXPECT_EQ(&shield->transform().parent()->gameObject(), body.wrapper()->SpineTransform.get());
    EXPECT_EQ(shield->transform().localPosition(), shield->positionCustomObject);
}

TEST_F(Body, SideLockAndDeathHookReachTheModel) {
    SkinComponent body(Record(0, 0));
    int deaths = 0;
    // The hook captures the local counter by reference, so it may only fire while this test is
    // running.
    body.DeadTrigger = [&] { ++deaths; };
    body.SetDeathCollision();
    body.wrapper()->ForceDeadAction();
    EXPECT_EQ(deaths, 1);
    body.DisableLockCollider(true);
    // Disabling is read on the collider's object and enabling on the collider itself, so both must
    // be on again before the body can be locked onto.
    EXPECT_FALSE(body.LockCollider()->gameObject().activeSelf());
    body.DisableLockCollider(false);
    EXPECT_TRUE(body.LockCollider()->enabled());
    body.SetSide(true);
    EXPECT_TRUE(body.Ally());
    body.SetOnCharWrapperOwnerGUID("abc");
    EXPECT_EQ(body.GetWrapperGUID(), "abc");
}

}  // namespace
}  // namespace tharnvale::testing
