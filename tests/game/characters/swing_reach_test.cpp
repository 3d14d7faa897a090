// The move sets' attack clips swing what the hand holds through a foe standing in front,
// while the step's hit windows are open: the hands' bone curves, read off the shipped
// controllers and applied to the bodies' hands, carry a blade of the shortest length or a
// fist through the chest of a foe at the distance the fight is joined from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/assets.h"
#include "engine/core/math.h"

namespace tharnvale {
namespace {

using engine::Vector3;

// The bodies' hands hang 0.45 to each side of the spine at 1.2 and 0.1 forward; the hit
// windows are timed from the end of the 0.1 s blend into the clip.
constexpr float kSpineHeight = 1.2f;
constexpr float kHandSide = 0.45f;
constexpr float kHandForward = 0.1f;
constexpr float kReadyAfter = 0.1f;
// The shortest blade shipped (the iron sword's tip) and the knuckles' tip.
constexpr float kBladeLength = 0.9f;
constexpr float kFistLength = 0.3f;
// A foe's chest box, half sizes, 1.3 above its feet; the melee NPCs close to a squared
// distance of 3 before they strike, and a player strikes a villager at 1.5.
constexpr float kChestHalfWidth = 0.25f, kChestHalfHeight = 0.3f, kChestHalfDepth = 0.15f;
constexpr float kChestHeight = 1.3f;

float At(const engine::AnimationCurve& c, float t) {
    return c.empty() ? 0.0f : c.Evaluate(t);
}

bool InChest(const Vector3& p, float foeDistance) {
    return std::abs(p.x) <= kChestHalfWidth && std::abs(p.y - kChestHeight) <= kChestHalfHeight &&
           std::abs(p.z - foeDistance) <= kChestHalfDepth;
}

using Steps = std::vector<std::pair<std::string, nlohmann::json>>;

// Checks every segment of every step: the hand of its box carries the held length through the
// chest of a foe that far in front while the segment's window is open. Returns the checks made.
int CheckSwings(const engine::Assets& assets, const std::string& controllerName, const Steps& steps,
                float length, float foe) {
    std::string error;
    auto controller = engine::AnimatorController::Load(assets, controllerName, &error);
    EXPECT_TRUE(controller) << error;
    if (!controller) return 0;
    const engine::AnimatorLayer& base = controller->layers()[0];
    int checked = 0;
    for (const auto& [stateName, step] : steps) {
        SCOPED_TRACE(controllerName + " " + stateName);
        const int index = base.FindState(engine::NameHash(stateName));
        EXPECT_GE(index, 0);
        if (index < 0) continue;
        const engine::AnimatorState& state = base.states[static_cast<size_t>(index)];
        float start = kReadyAfter;
        for (const auto& segment : step["HSegments"]) {
            const int box = segment.value("WeaponBoxNumber", 0);
            for (const bool left : {false, true}) {
                if ((box == 0 && left) || (box == 1 && !left)) continue;
                const std::string path = left ? "Spine/Hand.L" : "Spine/Hand.R";
                const engine::BoneCurves* hand = nullptr;
                for (const engine::BoneCurves& b : state.bones)
                    if (b.path == path) hand = &b;
                EXPECT_TRUE(hand) << path;
                if (!hand) continue;
                const float open = start + segment.value("CollisionTime", 0.0f);
                const float close = start + segment.value("EndCollisionTime", 0.0f);
                EXPECT_LE(close, state.length) << path << ": the window outlasts the clip";
                bool met = false;
                for (int i = 0; i <= 60 && !met; ++i) {
                    const float t =
                        (open + (close - open) * static_cast<float>(i) / 60) / state.length;
                    const Vector3 rest(left ? -kHandSide : kHandSide, kSpineHeight, kHandForward);
                    const Vector3 at =
                        rest + Vector3(At(hand->x, t), At(hand->y, t), At(hand->z, t));
                    const engine::Quaternion turn = engine::Quaternion::Euler(
                        At(hand->pitch, t), At(hand->yaw, t), At(hand->roll, t));
                    // Along the held length, not only at its tip: the sweep rays run to the
                    // base as well.
                    for (float along = 0.3f; along <= 1.0f && !met; along += 0.1f)
                        met = InChest(at + turn * Vector3(0, length * along, 0), foe);
                }
                EXPECT_TRUE(met) << path << " window " << open << ".." << close << " s";
                ++checked;
            }
            start += segment.value("Duration", 0.0f);
        }
    }
    return checked;
}

nlohmann::json ReadData(const std::filesystem::path& root, const char* file) {
    std::ifstream in(root / "data" / file);
    EXPECT_TRUE(in.is_open()) << file;
    return in.is_open() ? nlohmann::json::parse(in) : nlohmann::json::object();
}

TEST(SwingReach, EveryMeleeAttackCarriesTheHeldTipThroughAFoeInFrontDuringItsWindows) {
    const std::filesystem::path root(THARNVALE_ASSETS_DIR);
    const nlohmann::json data = ReadData(root, "Character_Attack_Info.json");
    const engine::Assets assets(root);
    const auto& names = data["AnimationWeaponMoveSet"];
    const auto& sets = data["AttacksInfo"];
    int checked = 0;
    for (size_t m = 0; m < names.size(); ++m) {
        const std::string set = names[m].get<std::string>();
        if (set == "Bow") continue;
        const bool fists = set == "Unarmed" || set == "FistWeapon";
        Steps steps;
        for (size_t i = 0; i < sets[m]["ComboHits"].size(); ++i)
            steps.emplace_back("Attack " + std::to_string(i), sets[m]["ComboHits"][i]);
        steps.emplace_back("Sprint Attack", sets[m]["SprintAttack"]);
        steps.emplace_back("Dodge Attack", sets[m]["DodgeAttack"]);
        checked += CheckSwings(assets, set, steps, fists ? kFistLength : kBladeLength,
                               fists ? 1.5f : std::sqrt(3.0f));
    }
    EXPECT_GT(checked, 40);
}

// The bosses fight with combo steps and specials of their own, timed apart from any move
// set's: the controller their record names swings each of them through a foe in its window.
TEST(SwingReach, AnNpcWithAttacksOfItsOwnSwingsThemInItsOwnWindows) {
    const std::filesystem::path root(THARNVALE_ASSETS_DIR);
    const nlohmann::json npcs = ReadData(root, "Npc_Constructor.json");
    const engine::Assets assets(root);
    int withOwnAttacks = 0, checked = 0;
    for (const auto& npc : npcs["NPC"]) {
        const bool custom = npc.value("CustomAttackInfo", false);
        const bool specials = npc.contains("specialInfo") && !npc["specialInfo"].is_null();
        if (!custom && !specials) continue;
        ++withOwnAttacks;
        const std::string key = npc["Key"].get<std::string>();
        const std::string controller = npc.value("runtimeAnimator", std::string());
        EXPECT_FALSE(controller.empty()) << key << " names no controller of its own";
        if (controller.empty()) continue;
        Steps steps;
        if (custom)
            for (size_t i = 0; i < npc["customAttackInfo"]["ComboHits"].size(); ++i)
                steps.emplace_back("Attack " + std::to_string(i),
                                   npc["customAttackInfo"]["ComboHits"][i]);
        if (specials)
            for (size_t i = 0; i < npc["specialInfo"]["ComboHits"].size(); ++i)
                steps.emplace_back("Sealed " + std::to_string(i),
                                   npc["specialInfo"]["ComboHits"][i]);
        checked += CheckSwings(assets, controller, steps, kBladeLength, std::sqrt(3.0f));
    }
    EXPECT_GE(withOwnAttacks, 4);
    EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace tharnvale
