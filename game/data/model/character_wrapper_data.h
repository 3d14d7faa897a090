#pragma once
// A character's look: gender, skin tone, hair, eyes, lips, the two head objects and the face
// shape weights. Its text form is the appearance string.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "game/data/json/json_fields.h"

namespace tharnvale {

struct CharacterWrapperData {
    // By position in the view asset's Default_Shapes.
    std::vector<float> BlendShapes;
    engine::Color EyeColor = engine::Color::blue();
    engine::Color EyeShadowColor = engine::Color::black();
    int FirstSpecial_ID = -1;
    engine::Color FirstSpecialColor = engine::Color::clear();
    int Gender = 0;
    engine::Color HrColor = engine::Color::clear();
    int HrID = 0;
    engine::Color LipColor = engine::Color::white();
    // Labels a preset's button; not part of the text form.
    std::string Name = "Empty";
    int SecondSpecial_ID = -1;
    engine::Color SecondSpecialColor = engine::Color::clear();
    // Position along the skin-tone strip, 0..1.
    float SkinColor = 0.65f;

    // The appearance string; it is also written to the log.
    std::string SerializeData() const;
    // The record an appearance string describes, with Name "Empty". A malformed string, an
    // unknown gender or an id below -1 gives nullopt and the reason in `error`.
    static std::optional<CharacterWrapperData> Parse(std::string_view text,
                                                     std::string* error = nullptr);

    bool operator==(const CharacterWrapperData&) const = default;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("Name", s.Name);
        v("Gender", s.Gender);
        v("SkinColor", s.SkinColor);
        v("HrID", s.HrID);
        v("FirstSpecial_ID", s.FirstSpecial_ID);
        v("SecondSpecial_ID", s.SecondSpecial_ID);
        v("HrColor", s.HrColor);
        v("EyeColor", s.EyeColor);
        v("EyeShadowColor", s.EyeShadowColor);
        v("LipColor", s.LipColor);
        v("FirstSpecialColor", s.FirstSpecialColor);
        v("SecondSpecialColor", s.SecondSpecialColor);
        v("BlendShapes", s.BlendShapes);
    }
};
THARNVALE_RECORD_JSON(CharacterWrapperData)

}  // namespace tharnvale
