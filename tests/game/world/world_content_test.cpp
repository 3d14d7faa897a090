// The world objects of the game's scenes against its data, and each broken reference named
// by scene, object and field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/storages/game_data.h"
#include "game/world/world_content_check.h"
#include "tests/game/test_support/temp_profile.h"

namespace tharnvale::testing {
namespace {

using Json = nlohmann::json;

// With this limit, window identifier 31 is the first one refused, which the last test in this file
// depends on.
constexpr WorldCheckLimits kLimits{31};

// Runs the checker on the game's real scene files and data. Tests that need a fault break a copy
// in memory, so the assets on disk are never changed.
class WorldContent : public ::testing::Test {
protected:
    // The setting is process-wide, so the destructor turns it back on. Members are built before
    // this body runs, so messages from loading the engine and the game data still reach stderr.
    WorldContent() { engine::Log::SetStderr(false); }
    ~WorldContent() override { engine::Log::SetStderr(true); }

    // Reads the file again on each call, so a test may edit its result freely. A missing or
    // malformed file makes the parse throw, which fails the test.
    static Json Scene(const std::string& name) {
        std::ifstream in(std::string(THARNVALE_ASSETS_DIR) + "/scenes/" + name + ".json");
        return Json::parse(in);
    }
    // The name is passed apart from the JSON, so a broken copy is still reported under the real
    // scene's name.
    std::vector<std::string> Problems(const std::string& name, const Json& scene) {
        std::vector<std::string> out;
        for (const ContentProblem& p : CheckWorldObjects(name, scene, data, kLimits))
            out.push_back(p.ToString());
        return out;
    }

    // Declaration order matters: the engine takes its options from the profile and the data loads
    // from the engine's assets, so each member needs the one before it.
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    GameData data = GameData::Load(engine.assets());
};

TEST_F(WorldContent, TheGamesScenesHoldNoBrokenWorldObject) {
    for (const char* scene : {"WorldScene", "RefugeCursedHumans", "Cfc"}) {
        SCOPED_TRACE(scene);
        // Comparing with an empty list, and not just testing for emptiness, makes a failure print
        // every problem found.
        EXPECT_EQ(Problems(scene, Scene(scene)), std::vector<std::string>{});
    }
}

// Finds the fields of the named object's component in the open world.
Json* Fields(Json& scene, const std::string& object) {
    // Returns the first component with fields that is not a BoxCollider, since an object's
    // collider can carry fields of its own. The pointer leads into the scene passed in, so it is
    // valid only while that scene lives and keeps its structure. An unknown object gives null.
    for (Json& o : scene["objects"])
        if (o.value("name", "") == object)
            for (Json& c : o["components"])
                if (c.contains("fields") && c["type"] != "BoxCollider") return &c["fields"];
    return nullptr;
}

// A null value means that the field is removed instead of set. The first member also becomes the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct Broken {
    const char* what;
    const char* object;
    const char* field;
    Json value;
    const char* expected;  // a fragment of the problem
};

class WorldContentBroken : public WorldContent, public ::testing::WithParamInterface<Broken> {};

// Loads the intact scene, breaks one field and expects one problem that names the file, the object
// and the fault.
TEST_P(WorldContentBroken, EachFaultIsNamedBySceneObjectAndField) {
    const Broken& b = GetParam();
    Json scene = Scene("WorldScene");
    Json* fields = Fields(scene, b.object);
    ASSERT_NE(fields, nullptr) << b.object;
    if (b.value.is_null())
        fields->erase(b.field);
    else
        (*fields)[b.field] = b.value;
    const std::vector<std::string> problems = Problems("WorldScene", scene);
    // Exactly one problem is required, so a single fault must not cause follow-up messages. This
    // also proves the untouched parts of a row: with items 2001 and 99999, only 99999 may be
    // reported.
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("scenes/WorldScene.json"), std::string::npos);
    EXPECT_NE(problems[0].find(std::string("'") + b.object + "'"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[0].find(b.expected), std::string::npos) << problems[0];
}

// Each row changes a single field of an object that is otherwise intact. Setting GlobalIndex of
// "FogWall 2" to 3, for example, contradicts its position 2, and giving "TravelShrine" the prompt
// key "Trader" repeats a key already in use.
INSTANTIATE_TEST_SUITE_P(
    Faults, WorldContentBroken,
    ::testing::Values(
        Broken{"repeated_prompt_key", "TravelShrine", "Guid", "Trader", "repeats"},
        Broken{"unknown_item", "Trader", "itemsForTradeArmor", Json::array({2001, 99999}),
               "unknown item id 99999"},
        Broken{"unknown_badge", "BadgeGate", "ids", 4242, "unknown badge id 4242"},
        Broken{"shrine_key_without_point", "ShrineKeeper 3", "key", 77,
               "no teleport point has the shrine key 77"},
        Broken{"boss_without_template", "FogWall 2", "bossKey", "Nobody", "no NPC template"},
        Broken{"index_not_its_position", "FogWall 2", "GlobalIndex", 3, "is not its position 2"},
        Broken{"wall_lacks_blockers", "FogWall 1", "blockExit", Json::array({"FogWall 1 Exit"}),
               "two exit blockers"},
        Broken{"wall_lacks_trigger", "FogWall 1", "trigCollider", nullptr, "trigger"},
        Broken{"wall_lacks_wall", "FogWall 1", "parent", "Nowhere", "its wall"},
        Broken{"gate_lacks_clip", "Gate 0", "gateAnimation", nullptr, "gate clip"},
        Broken{"gate_lacks_anchor", "Gate 1", "cameraParent", nullptr, "camera anchor"},
        Broken{"gate_lacks_form", "Gate 1", "gateStat", "Gone", "open form"},
        Broken{"thresholds_not_parallel", "GlobalFogMaster", "wansedGatesProgres", Json::array({2}),
               "not parallel"},
        Broken{"section_outside", "SectionCaller", "wantedSegmentIndex", Json::array({2}),
               "no section 2"}),
    [](const auto& info) { return std::string(info.param.what); });

// Without its layer entry the blocker counts as being on layer 0. The problem is filed under the
// wall that uses the blocker and names the blocker in its text.
TEST_F(WorldContent, AFightBlockerTheCameraLooksThroughIsNamed) {
    Json scene = Scene("WorldScene");
    for (Json& o : scene["objects"])
        if (o.value("name", "") == "FogWall 1 Back") o.erase("layer");
    const std::vector<std::string> problems = Problems("WorldScene", scene);
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("'FogWall 1'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("blocker 'FogWall 1 Back' is on layer 0, which does not stop the "
                               "camera"),
              std::string::npos)
        << problems[0];
}

// A prompt whose icon the sprite table lacks shows the renderer's missing-sprite checker.
TEST(WorldPromptIcons, EveryIconAWorldObjectNamesIsASprite) {
    const std::filesystem::path assets(THARNVALE_ASSETS_DIR);
    std::ifstream table(assets / "ui" / "sprites" / "sprites.json");
    ASSERT_TRUE(table.is_open());
    const Json sprites = Json::parse(table)["sprites"];
    std::vector<std::string> missing;
    int named = 0;
    // A std::function, because the lambda has to call itself by name. It goes down through objects
    // and arrays alike, so an icon is found at any depth.
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& node,
                                                                    const std::string& file) {
        if (node.is_object()) {
            if (node.contains("atlas") && node.contains("nameIcon") && node["atlas"].is_string() &&
                node["nameIcon"].is_string()) {
                ++named;
                // The sprite table is keyed by atlas and icon name joined with a slash, so the
                // same icon name in another atlas does not count as a match.
                const std::string key =
                    node["atlas"].get<std::string>() + "/" + node["nameIcon"].get<std::string>();
                if (!sprites.contains(key)) missing.push_back(file + ": " + key);
            }
            // Also runs for an object that was itself an icon, so icons nested inside it are
            // checked too.
            for (const auto& [k, v] : node.items()) walk(v, file);
        } else if (node.is_array()) {
            for (const Json& v : node) walk(v, file);
        }
    };
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::directory_iterator(assets / folder)) {
            // Every entry of both folders is parsed as JSON, so a file of another kind placed
            // there makes the test fail.
            std::ifstream in(entry.path());
            walk(Json::parse(in), entry.path().filename().string());
        }
    // Guards against an empty pass: if the field names changed, the walk would find no icons and
    // report none missing.
    EXPECT_GT(named, 10);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST_F(WorldContent, AWindowIdentifierOutsideTheWindowsIsNamed) {
    Json scene = Scene("RefugeCursedHumans");
    for (Json& o : scene["objects"])
        if (o.value("name", "") == "SummonPanel") o["components"][1]["fields"]["windowEnum"] = 31;
    // The edit above reaches the window field by position, as the panel's second component. If the
    // scene's components are reordered, the value lands elsewhere and that index has to follow.
    const std::vector<std::string> problems = Problems("RefugeCursedHumans", scene);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("no window 31"), std::string::npos);
}

}  // namespace
}  // namespace tharnvale::testing
