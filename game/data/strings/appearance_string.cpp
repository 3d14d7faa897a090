// The appearance string: twelve fields joined by '_':
//   Gender _ SkinColor ("0.00") _ HrID _ FirstSpecial_ID _ SecondSpecial_ID _ six colours
//   (hair, eyes, eye shadow, lips, first and second head object) _ blend weights
// where each blend weight is written as its integer part followed by '?'. Numbers always use
// '.' as the decimal point. The record's Name is not part of it. A weight read with a
// fraction is cut to its integer part as the writer cuts it, so that a stored look reads
// the same before and after its next save.

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/text/number_text.h"
#include "game/data/index_vocabulary.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/data/strings/color_text.h"
#include "game/data/strings/text_split.h"

namespace tharnvale {
namespace {

using engine::NumberText;

constexpr size_t kFieldCount = 12;
constexpr int kSkinDecimals = 2;

bool Fail(std::string* error, std::string message) {
    if (error) *error = "appearance string: " + std::move(message);
    return false;
}

bool ReadInt(std::string_view text, const char* field, int& out, std::string* error) {
    const auto value = NumberText::ParseInt32(text);
    if (!value)
        return Fail(error, std::string(field) + " '" + std::string(text) + "' is not an integer");
    out = *value;
    return true;
}

bool ReadFloat(std::string_view text, const char* field, float& out, std::string* error) {
    const auto value = NumberText::ParseFloat(text);
    if (!value || !std::isfinite(*value))
        return Fail(error, std::string(field) + " '" + std::string(text) + "' is not a number");
    out = *value;
    return true;
}

bool ReadColor(std::string_view text, const char* field, engine::Color& out, std::string* error) {
    std::string why;
    const auto color = ParseColor(text, &why);
    if (!color) return Fail(error, std::string(field) + ": " + why);
    out = *color;
    return true;
}

// Other players send these ids; anything but "none" or a possible index is refused before a
// storage is ever indexed with it.
bool CheckId(int id, const char* field, std::string* error) {
    if (id < None)
        return Fail(error, std::string(field) + " " + std::to_string(id) + " is out of range");
    return true;
}

}  // namespace

std::string CharacterWrapperData::SerializeData() const {
    std::string text = NumberText::FormatInt(Gender);
    text += '_';
    text += NumberText::FormatFixed(SkinColor, kSkinDecimals);
    for (int id : {HrID, FirstSpecial_ID, SecondSpecial_ID}) {
        text += '_';
        text += NumberText::FormatInt(id);
    }
    for (const engine::Color* c : {&HrColor, &EyeColor, &EyeShadowColor, &LipColor,
                                   &FirstSpecialColor, &SecondSpecialColor}) {
        text += '_';
        text += SerializeColor(*c);
    }
    text += '_';
    for (float weight : BlendShapes) {
        text += NumberText::FormatInt(engine::Mathf::TruncateToInt(weight));
        text += '?';
    }
    engine::Log::Info(text);
    return text;
}

std::optional<CharacterWrapperData> CharacterWrapperData::Parse(std::string_view text,
                                                                std::string* error) {
    const auto parts = SplitText(text, '_');
    if (parts.size() != kFieldCount) {
        Fail(error, "expected " + std::to_string(kFieldCount) + " fields, found " +
                        std::to_string(parts.size()));
        return std::nullopt;
    }
    CharacterWrapperData r;
    const bool ok = ReadInt(parts[0], "Gender", r.Gender, error) &&
                    ReadFloat(parts[1], "SkinColor", r.SkinColor, error) &&
                    ReadInt(parts[2], "HrID", r.HrID, error) &&
                    ReadInt(parts[3], "FirstSpecial_ID", r.FirstSpecial_ID, error) &&
                    ReadInt(parts[4], "SecondSpecial_ID", r.SecondSpecial_ID, error) &&
                    ReadColor(parts[5], "HrColor", r.HrColor, error) &&
                    ReadColor(parts[6], "EyeColor", r.EyeColor, error) &&
                    ReadColor(parts[7], "EyeShadowColor", r.EyeShadowColor, error) &&
                    ReadColor(parts[8], "LipColor", r.LipColor, error) &&
                    ReadColor(parts[9], "FirstSpecialColor", r.FirstSpecialColor, error) &&
                    ReadColor(parts[10], "SecondSpecialColor", r.SecondSpecialColor, error);
    if (!ok) return std::nullopt;
    if (!Gender::IsValid(r.Gender)) {
        Fail(error, "Gender " + std::to_string(r.Gender) + " is neither 0 nor 1");
        return std::nullopt;
    }
    if (!CheckId(r.HrID, "HrID", error) || !CheckId(r.FirstSpecial_ID, "FirstSpecial_ID", error) ||
        !CheckId(r.SecondSpecial_ID, "SecondSpecial_ID", error))
        return std::nullopt;
    // The piece after the last '?' is always empty and is not a weight.
    auto weights = SplitText(parts[11], '?');
    if (!weights.back().empty()) {
        Fail(error, "BlendShapes must end with '?'");
        return std::nullopt;
    }
    weights.pop_back();
    for (std::string_view piece : weights) {
        float weight = 0;
        if (!ReadFloat(piece, "blend weight", weight, error)) return std::nullopt;
        r.BlendShapes.push_back(static_cast<float>(engine::Mathf::TruncateToInt(weight)));
    }
    return r;
}

}  // namespace tharnvale
