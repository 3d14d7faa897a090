#pragma once
// Everything the character body needs to look right: body templates, face shapes, bare parts,
// body segments, appearance presets, the skin-tone strip and the enchant glows.

#include <string>
#include <vector>

#include "game/data/json/json_fields.h"
#include "game/data/model/appearance_records.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/data/values/color_gradient.h"
#include "game/data/values/skin_tone_texture.h"

namespace tharnvale {

struct CharacterViewDataStorage {
    // Pool template of the loot bag the loot preview belongs to.
    int LootPreviewPrefab = -1;
    SkinToneTexture HumanSkinTexture;
    // Pool templates of the two body models, by gender.
    std::vector<int> Characters = std::vector<int>(2, -1);
    std::vector<BlendShape> Default_Shapes;
    // By gender.
    std::vector<DefaultWearSets> Default_Wears = std::vector<DefaultWearSets>(2);
    std::vector<BodySegmentInfo> BodySegments;
    std::vector<CharacterWrapperData> FemaleCharacterPresets;
    std::vector<CharacterWrapperData> MaleCharacterPresets;
    // Template of the summon sign, instantiated by name.
    std::string MarkPrefabSummon;
    ColorGradient gradient;
    ColorGradient gradientW;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("LootPreviewPrefab", s.LootPreviewPrefab);
        v("HumanSkinTexture", s.HumanSkinTexture);
        v("Characters", s.Characters);
        v("Default_Shapes", s.Default_Shapes);
        v("Default_Wears", s.Default_Wears);
        v("BodySegments", s.BodySegments);
        v("FemaleCharacterPresets", s.FemaleCharacterPresets);
        v("MaleCharacterPresets", s.MaleCharacterPresets);
        v("MarkPrefabSummon", s.MarkPrefabSummon);
        v("gradient", s.gradient);
        v("gradientW", s.gradientW);
    }
};
THARNVALE_RECORD_JSON(CharacterViewDataStorage)

}  // namespace tharnvale
