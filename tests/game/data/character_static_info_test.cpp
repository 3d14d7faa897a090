/*
 * Checks the process-wide character data: glow and skin colours, appearance presets, shared tables
 * and animator ids. The fixture builds a small view storage and publishes it through
 * CharacterStaticInfo::Init before each of its tests, and the static getters then answer from it.
 * Because that state outlives a test, the one that publishes its own balance and attack data ends
 * by calling Init again with an empty balance storage. The animator test needs none of this and
 * runs without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "game/data/index_vocabulary.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/character_attack_info_storage.h"
#include "game/data/storages/character_balance_storage.h"
#include "game/data/storages/character_view_data_storage.h"

namespace tharnvale {
namespace {

using engine::Color;

// A strip 256 pixels wide whose row 3 encodes the column in its red channel.
SkinToneTexture Strip() {
    std::vector<Color> pixels;
    // Rows 0 to 2 carry -1 in red and each row carries its own number in green, so a read from the
    // wrong row shows up in both channels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x)
            pixels.emplace_back(y == 3 ? static_cast<float>(x) : -1.0f, static_cast<float>(y), 0,
                                1);
    SkinToneTexture strip;
    // Checked here because a refused strip would otherwise surface later as puzzling colour
    // mismatches.
    EXPECT_TRUE(strip.Assign(256, 4, std::move(pixels)));
    return strip;
}

class StaticInfo : public ::testing::Test {
protected:
    void SetUp() override {
        auto v = std::make_shared<CharacterViewDataStorage>();
        v->HumanSkinTexture = Strip();
        // The second gradient's last key sits at 0.5 and not at 1, so its tests show what happens
        // beyond the last key as well as between two keys.
        v->gradient = ColorGradient({{0, Color(0, 0, 0, 1)}, {1, Color(1, 0.5f, 0, 1)}});
        v->gradientW = ColorGradient({{0, Color(0, 0, 1, 1)}, {0.5f, Color(0, 1, 0, 1)}});
        CharacterWrapperData preset;
        preset.Name = "Scarred";
        preset.Gender = 1;
        preset.BlendShapes = {10, 20};
        v->FemaleCharacterPresets = {preset};
        v->MaleCharacterPresets = {CharacterWrapperData{}, CharacterWrapperData{}};
        v->Default_Shapes = {BlendShape{"Jaw", 10}};
        // The fixture keeps a const pointer to the same storage it publishes, so a test can
        // compare what the getters return with the source.
        view = v;
        CharacterStaticInfo::Init(nullptr, view, nullptr);
    }
    std::shared_ptr<const CharacterViewDataStorage> view;
};

TEST_F(StaticInfo, EnchantGlowStopsAtTwenty) {
    EXPECT_EQ(CharacterStaticInfo::GetEnchantColor(0), Color(0, 0, 0, 1));
    // The level is divided by 20 to get the place on the gradient: 10 gives 0.5, halfway between
    // the two keys. Levels outside 0 to 20 take the nearer end.
    EXPECT_EQ(CharacterStaticInfo::GetEnchantColor(10), Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(CharacterStaticInfo::GetEnchantColor(20), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(CharacterStaticInfo::GetEnchantColor(25), CharacterStaticInfo::GetEnchantColor(20));
    EXPECT_EQ(CharacterStaticInfo::GetEnchantColor(-3), Color(0, 0, 0, 1));
    // 5 / 20 = 0.25 is halfway to the key at 0.5, hence equal parts of blue and green.
    EXPECT_EQ(CharacterStaticInfo::GetEnchantColorW(5), Color(0, 0.5f, 0.5f, 1));
    EXPECT_EQ(CharacterStaticInfo::GetEnchantColorW(400), Color(0, 1, 0, 1));
}

TEST_F(StaticInfo, SkinColourReadsRowThreeAtTheTruncatedColumn) {
    struct Case {
        float value;
        float column;
    };
    // The column is the value times 256 with the fraction dropped: 0.65 gives 166.4, so 166.
    // Exactly 1.0 gives 256, one too many, and has to be held at 255. NAN needs its own handling
    // because comparisons with it are false, so an ordinary clamp may let it through; it must end
    // at column 0.
    for (const Case& c : {Case{0, 0}, Case{0.65f, 166}, Case{0.5f, 128}, Case{0.999f, 255},
                          // One past the last column at exactly 1.0, and beyond either end.
                          Case{1.0f, 255}, Case{7.5f, 255}, Case{-0.2f, 0}, Case{NAN, 0}}) {
        const Color skin = CharacterStaticInfo::GetColorByValue(c.value);
        EXPECT_EQ(skin.r, c.column) << c.value;
        EXPECT_EQ(skin.g, 3.0f) << c.value;
    }
}

TEST_F(StaticInfo, PresetsAreHandedOutAsCopies) {
    auto copy = CharacterStaticInfo::GetPreset(1, 0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, view->FemaleCharacterPresets[0]);
    // Changes both a plain field and an element of the list, so a copy that still shared its blend
    // shapes with the storage would be caught.
    copy->EyeColor = Color(1, 0, 0, 1);
    copy->BlendShapes[0] = 99;
    EXPECT_EQ(view->FemaleCharacterPresets[0].EyeColor, Color::blue());
    EXPECT_EQ(view->FemaleCharacterPresets[0].BlendShapes[0], 10);
    EXPECT_EQ(CharacterStaticInfo::GetPreset(0, 1)->Name, "Empty");
    // Any gender but 0 picks the female list, as the creation screen passes it.
    EXPECT_EQ(CharacterStaticInfo::GetPreset(7, 0)->Name, "Scarred");
    // The male list holds two presets and the female list one, so the first two pairs are one past
    // the end. A bad index gives an empty result that the caller must test before use.
    for (auto [gender, index] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{0, -1}})
        EXPECT_FALSE(CharacterStaticInfo::GetPreset(gender, index)) << gender << "/" << index;
}

TEST_F(StaticInfo, InitSharesTheAssetArraysAndCopiesTheRest) {
    auto balance = std::make_shared<CharacterBalanceStorage>();
    balance->OpenDoorTime = 1.75f;
    balance->Base_Move_Speed = {1, 2, 3};
    auto attack = std::make_shared<CharacterAttackInfoStorage>();
    // Both attack lists are sized to one entry per move set.
    attack->AttacksInfo.resize(MoveSet::Count);
    attack->AnimationWeaponMoveSet.assign(MoveSet::Count, "Unarmed");
    CharacterStaticInfo::Init(balance, view, attack);
    EXPECT_EQ(CharacterStaticInfo::Count_Wear_Slots(), 6);
    EXPECT_FLOAT_EQ(CharacterStaticInfo::Open_Door_Time, 1.75f);
    // Not set by this test, unlike the door time above, so 1.5 is a default.
    EXPECT_FLOAT_EQ(CharacterStaticInfo::DisBalanceTime, 1.5f);
    EXPECT_EQ(CharacterStaticInfo::LvlExp.size(), 80u);
    // Comparing addresses shows that the experience table is shared with the storage and not
    // copied.
    EXPECT_EQ(CharacterStaticInfo::LvlExp.data(), balance->ExpLvlUp.data());
    EXPECT_EQ(CharacterStaticInfo::Base_Move_Speed.size(), 3u);
    EXPECT_EQ(CharacterStaticInfo::AttacksInfo.size(), 17u);
    EXPECT_EQ(CharacterStaticInfo::Default_Shapes[0].name, "Jaw");
    // The balance storage has no result tables here, so the lookup must answer 0 and not read past
    // the end.
    EXPECT_EQ(CharacterStaticInfo::ResultValue(3, 10), 0);
    CharacterStaticInfo::Init(std::make_shared<CharacterBalanceStorage>(), nullptr, nullptr);
}

TEST(AnimatorIds, AreDistinctAndSpellTriggersFollowTheAnimationTypes) {
    const std::vector<int> ids = {CharacterStaticInfo::FLOAT_STATE,
                                  CharacterStaticInfo::TRANSITION_STATE,
                                  CharacterStaticInfo::VERTICAL_MOVE,
                                  CharacterStaticInfo::HORIZONTAL_MOVE,
                                  CharacterStaticInfo::VELOCITY_MOVEMENT,
                                  CharacterStaticInfo::HASHCODE_ROLLING,
                                  CharacterStaticInfo::VERTICAL_DODGE_AXE,
                                  CharacterStaticInfo::HORIZONTAL_DODGE_AXE,
                                  CharacterStaticInfo::HASHCODE_FALLING,
                                  CharacterStaticInfo::HASHCODE_LANDING,
                                  CharacterStaticInfo::HASHCODE_HARD_LANDING,
                                  CharacterStaticInfo::HASHCODE_OPEN_DOOR,
                                  CharacterStaticInfo::HASHCODE_EQUIP_WEAPON,
                                  CharacterStaticInfo::HASHCODE_ATTACK,
                                  CharacterStaticInfo::HASHCODE_PARRY,
                                  CharacterStaticInfo::HASHCODE_ATTACK_COMBO_NUM,
                                  CharacterStaticInfo::HASHCODE_ATTACK_SPRINT,
                                  CharacterStaticInfo::HASHCODE_ATTACK_DODGE,
                                  CharacterStaticInfo::HASHCODE_DISBALANCEFWD,
                                  CharacterStaticInfo::HASHCODE_DISBALANCE,
                                  CharacterStaticInfo::HASHCODE_RESTORE_BALANCE,
                                  CharacterStaticInfo::HASHCODE_WALL_BREAK,
                                  CharacterStaticInfo::HASHCODE_DEATH,
                                  CharacterStaticInfo::HASHCODE_RESSURECTION,
                                  CharacterStaticInfo::HASHCODE_SPELL_REALISED,
                                  CharacterStaticInfo::HASHCODE_SEALEDSPELL,
                                  CharacterStaticInfo::HASHCODE_SEALEDSPELL_NUM,
                                  CharacterStaticInfo::HASHCODE_FORCERES,
                                  CharacterStaticInfo::HASHCODE_HEALINGGRASS};
    // A set drops repeated values, so two parameters with the same id would make it smaller than
    // the 29 single ids plus 14 spell triggers. A new id has to be added to the list above and to
    // that count.
    std::set<int> all(ids.begin(), ids.end());
    all.insert(CharacterStaticInfo::HASHCODE_SPELL.begin(),
               CharacterStaticInfo::HASHCODE_SPELL.end());
    EXPECT_EQ(all.size(), 29u + 14u);
    // The spell triggers are indexed by the number of the animation type, so their order has to
    // follow the enum.
    EXPECT_EQ(CharacterStaticInfo::HASHCODE_SPELL[static_cast<int>(SpellAnimType::ShieldBash)],
              AnimatorParameterHash("ShieldBash"));
    EXPECT_EQ(CharacterStaticInfo::HASHCODE_ATTACK_COMBO_NUM,
              AnimatorParameterHash("ATTACK COMBO NUM"));
}

}  // namespace
}  // namespace tharnvale
