/*
 * Registers three commands on the engine's script driver, so that a scripted run can open a window
 * and check settings and engine values. A step handler returns an empty ScriptStep when it
 * succeeds and a failure with a message otherwise. The two checks also register a second function,
 * which returns a complaint about the words, or an empty string when they are in order. Settings
 * are reached through PlayerData::Fields, which hands a visitor each name with its typed value, so
 * overload resolution on Shown and Matches picks the comparison.
 */
#include "game/ui/window_script_commands.h"

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/platform.h"
#include "engine/core/text/number_text.h"
#include "engine/runner/script.h"
#include "game/progression/player_entity.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

namespace {

using Args = std::vector<std::string>;
using engine::ScriptStep;

// An inclusive absolute difference: against a held 0.7, the word 0.7005 passes and 0.702 fails.
constexpr float kTolerance = 0.001f;

std::string Shown(bool v) {
    return v ? "true" : "false";
}
std::string Shown(int v) {
    return engine::NumberText::FormatInt(v);
}
std::string Shown(float v) {
    return engine::NumberText::FormatFloat(v);
}

// Whether `word` reads as `value`; numbers of the float fields within a thousandth.
bool Matches(const std::string& word, bool value) {
    // Compared as text, so "1" or "True" does not match a true field.
    return word == Shown(value);
}
bool Matches(const std::string& word, int value) {
    const std::optional<float> n = engine::ScriptNumber(word);
    // An unreadable word gives an empty optional, and the && stops before it is dereferenced.
    // Whole numbers get no tolerance: 2.0005 does not match 2.
    return n && *n == static_cast<float>(value);
}
bool Matches(const std::string& word, float value) {
    const std::optional<float> n = engine::ScriptNumber(word);
    return n && std::fabs(*n - value) <= kTolerance;
}

std::string FieldNames() {
    std::string names;
    // A default record is enough here, because the visitor uses the names and ignores the values.
    PlayerData record;
    PlayerData::Fields(record, [&](const char* name, auto&) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    });
    return names;
}

bool IsField(const std::string& field) {
    bool found = false;
    PlayerData record;
    // The visitor cannot stop the walk, so the "or" keeps an earlier hit when later names differ.
    PlayerData::Fields(record, [&](const char* name, auto&) { found = found || field == name; });
    return found;
}

ScriptStep CheckSetting(const Args& a) {
    // The presence of a third word is enough, since the check registered below refuses any third
    // word other than "stored".
    const bool stored = a.size() > 2;
    std::optional<PlayerData> record =
        stored ? PlayerEntity::StoredPlayerLocalConfigs() : PlayerEntity::LocalConfig;
    if (!record) return ScriptStep::Fail("check-setting: no settings record is stored");
    std::string shown;
    bool matches = false;
    PlayerData::Fields(*record, [&](const char* name, auto& value) {
        // Other fields leave shown and matches alone, so both describe the named field after the
        // walk.
        if (a[0] != name) return;
        shown = Shown(value);
        matches = Matches(a[1], value);
    });
    if (matches) return {};
    return ScriptStep::Fail("check-setting " + a[0] + (stored ? " (stored)" : "") +
                            ": expected \"" + a[1] + "\", holds \"" + shown + "\"");
}

// Holds a function instead of a number, so the value is read when the step runs.
struct QualityValue {
    const char* name;
    float (*read)();
};

// Whole numbers are widened to float so that one comparison serves every row. The step, the word
// check and the list of names all walk this table, so a new row reaches all three.
constexpr QualityValue kQuality[] = {
    {"targetFrameRate", [] { return static_cast<float>(engine::Quality::targetFrameRate()); }},
    {"skinWeights", [] { return static_cast<float>(engine::Quality::skinWeights()); }},
    {"lodBias", [] { return engine::Quality::lodBias(); }},
    {"masterTextureLimit",
     [] { return static_cast<float>(engine::Quality::masterTextureLimit()); }},
    {"qualityLevel", [] { return static_cast<float>(engine::Quality::qualityLevel()); }},
    {"screenWidth", [] { return static_cast<float>(engine::Screen::width()); }},
    {"screenHeight", [] { return static_cast<float>(engine::Screen::height()); }},
};

std::string QualityNames() {
    std::string names;
    for (const QualityValue& q : kQuality)
        names += (names.empty() ? "" : ", ") + std::string(q.name);
    return names;
}

}  // namespace

void RegisterWindowScriptCommands(engine::Engine& engine) {
    // The handlers index a[0] and a[1] without testing the size, so they rely on the word counts
    // passed to Register.
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register("show-window", 1, 1, [](const Args& a) -> ScriptStep {
        const std::optional<UIWindowEnum> window = WindowFromName(a[0]);
        if (!window) return ScriptStep::Fail("show-window: no window '" + a[0] + "'");
        UISingleton* ui = UISingleton::Current();
        if (!ui) return ScriptStep::Fail("show-window: no window manager");
        if (!ui->ShowWindow(*window))
            return ScriptStep::Fail("show-window: '" + a[0] + "' cannot be built");
        return {};
    });
    // check-setting FIELD VALUE [stored]: a field of the settings record in memory, or as it
    // is stored when the third word is "stored".
    driver->Register("check-setting", 2, 3, CheckSetting, [](const Args& a) -> std::string {
        // The value word is not checked here: text given for a number field is found only when the
        // step runs, as a mismatch.
        if (!IsField(a[0]))
            return "check-setting: no field '" + a[0] + "' in the settings record (" +
                   FieldNames() + ")";
        if (a.size() > 2 && a[2] != "stored")
            return "check-setting " + a[0] + ": the third word is 'stored' or nothing, got '" +
                   a[2] + "'";
        return {};
    });
    // check-quality NAME VALUE: what the game asked of the engine's quality and screen.
    driver->Register(
        "check-quality", 2, 2,
        [](const Args& a) -> ScriptStep {
            for (const QualityValue& q : kQuality)
                if (a[0] == q.name) {
                    const float shown = q.read();
                    const std::optional<float> want = engine::ScriptNumber(a[1]);
                    // Even the whole-number rows use the tolerance here, unlike an int field in
                    // check-setting.
                    if (want && std::fabs(*want - shown) <= kTolerance) return {};
                    return ScriptStep::Fail("check-quality " + a[0] + ": expected \"" + a[1] +
                                            "\", is \"" + engine::NumberText::FormatFloat(shown) +
                                            "\"");
                }
            return ScriptStep::Fail("check-quality: no value '" + a[0] + "'");
        },
        [](const Args& a) -> std::string {
            bool known = false;
            for (const QualityValue& q : kQuality) known = known || a[0] == q.name;
            if (!known) return "check-quality: no value '" + a[0] + "' (" + QualityNames() + ")";
            // Refusing a non-number here keeps the step from reporting it as a mere difference in
            // value.
            if (!engine::ScriptNumber(a[1]))
                return "check-quality " + a[0] + " needs a number, got '" + a[1] + "'";
            return {};
        });
}

}  // namespace tharnvale
