/*
 * Lets a driver script check the appearance of the preview character. The field's name selects
 * part of the live record, which is flattened to a list of floats, and the expected text is parsed
 * into the same shape, so one comparison serves single numbers, colours and shape weights.
 */
#include "game/ui/creation/creation_script_commands.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/text/number_text.h"
#include "engine/runner/script.h"
#include "game/ui/creation/creation_operations.h"

namespace tharnvale {

namespace {

using Args = std::vector<std::string>;
using engine::ScriptStep;

// An expected 0.5 accepts 0.502 but not 0.504.
constexpr float kTolerance = 0.003f;

// Splits at commas and refuses the whole text if one word is not a number. The `<=` lets a
// trailing comma yield a last, empty word, so "1," is not silently read as "1".
std::optional<std::vector<float>> Numbers(const std::string& text) {
    std::vector<float> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string word =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::optional<float> n = engine::ScriptNumber(word);
        if (!n) return std::nullopt;
        out.push_back(*n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string Join(const std::vector<float>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + engine::NumberText::FormatFloat(values[i]);
    return out;
}

// The order R, G, B, A is the one in which the script writes its values.
std::vector<float> Channels(const engine::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// What the record holds under the field's name; nullopt for a name that is none.
std::optional<std::vector<float>> Field(const CharacterWrapperData& look, const std::string& f) {
    // Single values become lists of one, so ids and genders compare like colours do.
    auto one = [](float v) { return std::vector<float>{v}; };
    if (f == "gender") return one(static_cast<float>(look.Gender));
    if (f == "skin") return one(look.SkinColor);
    if (f == "hair") return one(static_cast<float>(look.HrID));
    if (f == "first") return one(static_cast<float>(look.FirstSpecial_ID));
    if (f == "second") return one(static_cast<float>(look.SecondSpecial_ID));
    if (f == "hair-color") return Channels(look.HrColor);
    if (f == "eye-color") return Channels(look.EyeColor);
    if (f == "shadow-color") return Channels(look.EyeShadowColor);
    if (f == "lip-color") return Channels(look.LipColor);
    if (f == "first-color") return Channels(look.FirstSpecialColor);
    if (f == "second-color") return Channels(look.SecondSpecialColor);
    if (f == "shapes") return look.BlendShapes;
    return std::nullopt;
}

// Reads a[0] and a[1] without a check and relies on the argument counts given at registration.
ScriptStep CheckLook(const Args& a) {
    const CharacterWrapperData* look = ICreationOperations::Current().Look();
    if (!look) return ScriptStep::Fail("check-look: no preview character");
    const std::optional<std::vector<float>> held = Field(*look, a[0]);
    if (!held) return ScriptStep::Fail("check-look: no field '" + a[0] + "'");
    const std::optional<std::vector<float>> want = Numbers(a[1]);
    if (!want) return ScriptStep::Fail("check-look " + a[0] + " needs numbers, got '" + a[1] + "'");
    // The lengths are compared first, which keeps the loop inside both lists and makes a missing
    // weight a failure.
    bool same = want->size() == held->size();
    for (size_t i = 0; same && i < want->size(); ++i)
        same = std::fabs((*want)[i] - (*held)[i]) <= kTolerance;
    if (!same)
        return ScriptStep::Fail("check-look " + a[0] + ": expected " + a[1] + ", holds " +
                                Join(*held));
    return {};
}

}  // namespace

void RegisterCreationScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    // Without a script driver in the engine there is nothing to register with.
    if (!driver) return;
    driver->Register("check-look", 2, 2, CheckLook);
}

}  // namespace tharnvale
