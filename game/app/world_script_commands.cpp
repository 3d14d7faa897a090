/*
 * Turns script words into steering input and window presses, and compares the scene with what a
 * script expects. Registration pairs each handler with its argument counts and, where the words
 * must have a certain form, with a check; handlers dereference parsed numbers directly, so they
 * rely on that check having passed. Presses return a one-frame step, expectations that hold return
 * an empty one, and a failure carries a text of what was seen. Walking spans many frames, so its
 * state lives in an object shared by the step's closures.
 */
#include "game/app/world_script_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/runner/script.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/action_list_windows.h"
#include "game/ui/windows/placeholder_windows.h"
#include "game/ui/windows/shrine_window.h"
#include "game/world/global_fog_master.h"

namespace tharnvale {

namespace {

using engine::ScriptStep;
using Args = std::vector<std::string>;

constexpr float kDefaultArrival = 1.0f;
constexpr float kWalkBaseSeconds = 10.0f;
constexpr float kWalkUnitsPerSecond = 1.5f;  // well under a walk's pace

std::string Text(const engine::Vector3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

// Height is ignored, so a target above or below the character still counts as reached: (0, 5, 0)
// and (3, 0, 4) are 5 apart.
float Flat(const engine::Vector3& a, const engine::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// An empty result means the words are acceptable; the first word that does not parse ends the loop
// and is quoted with the usage.
std::string CheckNumbers(const Args& a, size_t from, const char* usage) {
    for (size_t i = from; i < a.size(); ++i)
        if (!engine::ScriptNumber(a[i]))
            return std::string(usage) + ": '" + a[i] + "' is not a number";
    return {};
}

// Empty for a word that is no number or has a fraction, such as 1.5. A negative whole number
// passes, so callers test the range themselves.
std::optional<int> Index(const std::string& word) {
    const std::optional<float> n = engine::ScriptNumber(word);
    if (!n || std::floor(*n) != *n) return std::nullopt;
    return static_cast<int>(*n);
}

// No UI, no such window and a closed window all give null, so a caller has one case to report.
template <class T>
T* OpenWindow() {
    UISingleton* ui = UISingleton::Current();
    T* window = ui ? ui->GetWindow<T>() : nullptr;
    return window && window->isOpen() ? window : nullptr;
}

// --- walk-to ---

struct Walk {
    engine::Vector3 target;
    float radius = kDefaultArrival;
    float deadline = 0;
    // The last position Steer read, kept for the timeout text; it stays as it was while there is
    // no character to read.
    engine::Vector3 seen;
    bool arrived = false;
};

// Used on arrival and when game time runs out, so the last steering values are not left on the
// axes.
void LetGo() {
    engine::Input& input = engine::Input::Current();
    input.SetAxis(engine::InputAxes::Vertical, 0.0f);
    input.SetAxis(engine::InputAxes::Horizontal, 0.0f);
}

// One frame of steering: the axes toward the point in the camera's ground frame.
bool Steer(Walk& walk) {
    engine::Transform* body = WorldEntryLinks::Characters().MainCharacterRoot();
    // A missing character counts as not there yet: the step keeps waiting, up to the deadline.
    if (!body) return false;
    walk.seen = body->position();
    if (Flat(walk.seen, walk.target) <= walk.radius) {
        LetGo();
        // Keeps the timeout test from reporting a failure once the walk has succeeded, even if the
        // deadline passes in the same frame.
        walk.arrived = true;
        return true;
    }
    engine::Transform* camera = Singleton<CameraProccesor>::Current().GetMainCameraTransform();
    engine::Vector3 forward = camera ? camera->forward() : engine::Vector3::forward();
    forward.y = 0;
    // A camera looking straight up or down leaves almost nothing on the ground plane, and that
    // cannot be normalized into a usable direction; world forward stands in.
    if (forward.sqrMagnitude() < 1e-6f) forward = engine::Vector3::forward();
    forward = forward.normalized();
    // Forward turned a quarter on the ground: (0, 0, 1) gives (1, 0, 0).
    const engine::Vector3 right{forward.z, 0.0f, -forward.x};
    engine::Vector3 way = walk.target - walk.seen;
    way.y = 0;
    way = way.normalized();
    const float v = engine::Vector3::Dot(way, forward), h = engine::Vector3::Dot(way, right);
    // Stretches the pair until the larger axis is fully pressed, keeping the direction: v 0.6 and
    // h 0.8 give a scale of 1.25, so the axes become 0.75 and 1.
    const float scale = 1.0f / std::max(std::fabs(v), std::fabs(h));
    engine::Input& input = engine::Input::Current();
    input.SetAxis(engine::InputAxes::Vertical, v * scale);
    input.SetAxis(engine::InputAxes::Horizontal, h * scale);
    return false;
}

// The first three dereferences and the optional fourth are valid because CheckWalk has parsed
// every word.
ScriptStep WalkTo(const Args& a) {
    return WalkPlayerTo(
        {*engine::ScriptNumber(a[0]), *engine::ScriptNumber(a[1]), *engine::ScriptNumber(a[2])},
        a.size() > 3 ? *engine::ScriptNumber(a[3]) : kDefaultArrival);
}

}  // namespace

ScriptStep WalkPlayerTo(const engine::Vector3& target, float radius) {
    // Shared because both closures outlive this call and must see the same arrived flag and last
    // position.
    auto walk = std::make_shared<Walk>();
    walk->target = target;
    walk->radius = radius;
    engine::Transform* body = WorldEntryLinks::Characters().MainCharacterRoot();
    if (!body) return ScriptStep::Fail("walk-to " + Text(walk->target) + ": no player character");
    const float way = Flat(body->position(), walk->target);
    // Set once, from the straight distance at the start: 30 units give 10 + 30 / 1.5 = 30 seconds
    // from now.
    walk->deadline = engine::Time::time() + kWalkBaseSeconds + way / kWalkUnitsPerSecond;
    ScriptStep step;
    // The condition does the work too: evaluating it steers for that frame.
    step.until = [walk] { return Steer(*walk); };
    step.untilFailed = [walk]() -> std::string {
        // An empty text means the step has not failed.
        if (walk->arrived || engine::Time::time() < walk->deadline) return {};
        LetGo();
        return "walk-to: the player did not reach " + Text(walk->target) + " within " +
               std::to_string(walk->radius) + "; it stands at " + Text(walk->seen);
    };
    // The deadline runs on game time, which may stand still; this bounds the wait in real seconds.
    step.untilRealSeconds = 600;
    step.untilFailure = "walk-to " + Text(walk->target) + ": out of real time";
    return step;
}

namespace {

// --- prompts ---

std::vector<PopGamePlayInteractiveLabel*> Prompts(const std::string& guid) {
    // Prompts sharing the key are all kept, so that ExpectPrompt can tell one from two. No UI or
    // no display gives an empty list.
    std::vector<PopGamePlayInteractiveLabel*> found;
    UISingleton* ui = UISingleton::Current();
    GamePlayWindow* hud = ui ? ui->GetWindow<GamePlayWindow>() : nullptr;
    if (!hud) return found;
    for (const auto& ref : hud->popPreviews())
        if (PopGamePlayInteractiveLabel* p = ref.get(); p && p->GUID == guid) found.push_back(p);
    return found;
}

// Lists the keys on display for failure texts, with "none" when there are none.
std::string PromptKeys() {
    UISingleton* ui = UISingleton::Current();
    GamePlayWindow* hud = ui ? ui->GetWindow<GamePlayWindow>() : nullptr;
    std::string keys;
    if (hud)
        for (const auto& ref : hud->popPreviews())
            if (PopGamePlayInteractiveLabel* p = ref.get())
                keys += (keys.empty() ? "" : ", ") + p->GUID;
    return keys.empty() ? "none" : keys;
}

ScriptStep TapPrompt(const Args& a) {
    std::vector<PopGamePlayInteractiveLabel*> found = Prompts(a[0]);
    if (found.empty())
        return ScriptStep::Fail("prompt: expected a prompt '" + a[0] + "', saw " + PromptKeys());
    // Press and release make one tap. When several prompts share the key, the first in the
    // display's list gets it.
    found.front()->OnPress(true);
    found.front()->OnPress(false);
    ScriptStep step;
    step.frames = 1;
    return step;
}

ScriptStep ExpectPrompt(const Args& a) {
    const size_t count = Prompts(a[0]).size();
    const bool up = a[1] == "up";
    // Two prompts of the same key satisfy neither word: "up" needs exactly one, "down" needs zero.
    if ((up && count == 1) || (!up && count == 0)) return {};
    return ScriptStep::Fail("expected the prompt '" + a[0] + "' " + a[1] + ", saw " +
                            std::to_string(count) + " of it (prompts up: " + PromptKeys() + ")");
}

// --- menus ---

ScriptStep Menu(const Args& a) {
    ShowBySelectedWindow* menu = OpenWindow<ShowBySelectedWindow>();
    if (!menu) return ScriptStep::Fail("menu " + a[0] + ": no action list open");
    // Tested before the entries, so an entry labelled "close" cannot be chosen by this command.
    if (a[0] == "close") {
        menu->SClose();
        ScriptStep step;
        step.frames = 1;
        return step;
    }
    if (menu->Choose(a[0])) {
        ScriptStep step;
        step.frames = 1;
        return step;
    }
    // Reached when Choose found nothing to press; the failure lists the labels the menu does have.
    std::string names;
    for (const std::string& n : menu->names) names += (names.empty() ? "" : ", ") + n;
    return ScriptStep::Fail("menu: expected an entry '" + a[0] + "', saw " +
                            (names.empty() ? "none" : names));
}

ScriptStep ShrineRest(const Args&) {
    ArenaRegistrationWindow* shrine = OpenWindow<ArenaRegistrationWindow>();
    if (!shrine)
        return ScriptStep::Fail("shrine-rest: expected the shrine menu open, saw it closed");
    // An open menu can still turn the rest down, which gets its own text so a script's log tells
    // it from a closed menu.
    if (!shrine->Rest()) return ScriptStep::Fail("shrine-rest: the rest was refused");
    ScriptStep step;
    step.frames = 1;
    return step;
}

ScriptStep LootPick(const Args&) {
    PopUpLootPreview* preview = OpenWindow<PopUpLootPreview>();
    if (!preview)
        return ScriptStep::Fail("loot-pick: expected the loot preview open, saw it closed");
    if (!preview->PressPickUp())
        return ScriptStep::Fail("loot-pick: the preview has no button action");
    ScriptStep step;
    step.frames = 1;
    return step;
}

// --- barriers ---

ScriptStep ExpectFog(const Args& a) {
    GlobalFogMaster* master = GlobalFogMaster::current();
    const int i = *Index(a[0]);
    if (!master) return ScriptStep::Fail("expect-fog: no fog master in the scene");
    // The bounds come first because the slot is read last; a slot inside the list may also be
    // empty.
    if (i < 0 || i >= static_cast<int>(master->objectGroup.size()) || !master->objectGroup[i])
        return ScriptStep::Fail("expect-fog: no fog wall " + a[0] + " (the scene has " +
                                std::to_string(master->objectGroup.size()) + ")");
    const InteractiveBossFight& wall = *master->objectGroup[i];
    const char* seen = InteractiveBossFight::PhaseName(wall.phase());
    // Held as a std::string so that == compares the text; two char pointers would compare
    // addresses.
    const std::string wanted = a[1];
    // "standing" is also matched on the phase itself, whatever name PhaseName gives it.
    const bool holds = wanted == seen || (wanted == "standing" &&
                                          wall.phase() == InteractiveBossFight::Phase::Standing);
    if (holds) return {};
    return ScriptStep::Fail("expected fog wall " + a[0] + " " + wanted + ", saw it " + seen);
}

ScriptStep ExpectGate(const Args& a) {
    GlobalFogMaster* master = GlobalFogMaster::current();
    const int i = *Index(a[0]);
    if (!master) return ScriptStep::Fail("expect-gate: no fog master in the scene");
    if (i < 0 || i >= static_cast<int>(master->gates.size()) || !master->gates[i])
        return ScriptStep::Fail("expect-gate: no gate " + a[0] + " (the scene has " +
                                std::to_string(master->gates.size()) + ")");
    const char* seen = master->gates[i]->open() ? "open" : "closed";
    // The words "open" and "closed" are the ones CheckGate lets through, so a plain text
    // comparison is enough.
    if (a[1] == seen) return {};
    return ScriptStep::Fail("expected gate " + a[0] + " " + a[1] + ", saw it " + seen);
}

std::string CheckWalk(const Args& a) {
    return CheckNumbers(a, 0, "walk-to X Y Z [R]");
}

std::string CheckUpDown(const Args& a) {
    return a[1] == "up" || a[1] == "down" ? "" : "expect-prompt GUID up|down, got '" + a[1] + "'";
}

// Checks only the form of the words. Whether the wall exists depends on the scene, so ExpectFog
// tests that when it runs.
std::string CheckFog(const Args& a) {
    if (!Index(a[0])) return "expect-fog INDEX: '" + a[0] + "' is not a whole number";
    if (a[1] != "standing" && a[1] != "fight" && a[1] != "down")
        return "expect-fog INDEX standing|fight|down, got '" + a[1] + "'";
    return {};
}

std::string CheckGate(const Args& a) {
    if (!Index(a[0])) return "expect-gate INDEX: '" + a[0] + "' is not a whole number";
    if (a[1] != "open" && a[1] != "closed")
        return "expect-gate INDEX open|closed, got '" + a[1] + "'";
    return {};
}

}  // namespace

void RegisterWorldScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    // The two numbers are the fewest and most words accepted: walk-to takes three, or four with a
    // radius. The handlers index their words without testing the count, so these limits must match
    // what they read.
    driver->Register("walk-to", 3, 4, WalkTo, CheckWalk);
    driver->Register("prompt", 1, 1, TapPrompt);
    driver->Register("expect-prompt", 2, 2, ExpectPrompt, CheckUpDown);
    driver->Register("menu", 1, 1, Menu);
    driver->Register("shrine-rest", 0, 0, ShrineRest);
    driver->Register("loot-pick", 0, 0, LootPick);
    driver->Register("expect-fog", 2, 2, ExpectFog, CheckFog);
    driver->Register("expect-gate", 2, 2, ExpectGate, CheckGate);
}

}  // namespace tharnvale
