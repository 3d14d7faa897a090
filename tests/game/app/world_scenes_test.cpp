// The game's scenes against the data that places things in them: every teleport point, NPC
// placement and patrol point of a world stands on its ground and on its navigation mesh.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/nav/nav_mesh_settings.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/terrain_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/data/index_vocabulary.h"
#include "game/data/storages/game_data.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {
namespace {

using engine::Vector3;

// Where a character made on the creation screen enters the open world.
const Vector3 kNewCharacterStart{-0.41f, 1.29f, -11.62f};

// Each test has its own engine over a temporary profile and loads the scenes it needs into it. Log
// output to stderr is switched off from the constructor's body to the destructor's.
class GameScenesTest : public ::testing::Test {
protected:
    GameScenesTest() { engine::Log::SetStderr(false); }
    ~GameScenesTest() override { engine::Log::SetStderr(true); }

    // Reports the loader's error here and also returns the result, so that a caller can stop with
    // ASSERT_TRUE; ASSERT macros cannot be used in a function that returns a value.
    bool Load(const std::string& scene) {
        std::string error;
        const bool loaded = engine.scenes().LoadNow(scene, &error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
    // The ground under a point: the first terrain or walkable floor a ray from above meets.
    std::optional<float> GroundUnder(const Vector3& p) {
        // The ray starts 5 above the point and is 30 long, so for a point at height 1.29 it covers
        // 6.29 down to -23.71. The hits are taken as nearest first. Triggers are skipped, but any
        // other collider counts, so a solid roof less than 5 above a point would be returned as
        // its ground.
        for (const engine::RaycastHit& hit :
             engine::Physics::RaycastAll(p + Vector3{0, 5, 0}, {0, -1, 0}, 30.0f))
            if (const engine::Collider* c = hit.collider.get(); c && !c->isTrigger())
                return hit.point.y;
        return std::nullopt;
    }

    // The order of these members matters: the engine is built from the profile's options, and nav
    // refers to a system inside the engine.
    TempProfile profile;
    engine::Engine engine{profile.Options()};
    engine::Navigation& nav = engine.System<engine::Navigation>();
};

TEST_F(GameScenesTest, EveryPointAndPlacementOfAWorldStandsOnItsGroundAndItsMesh) {
    const GameData data = GameData::Load(engine.assets());
    ASSERT_TRUE(data.SceneLocationData && data.NPCB);
    // The world value selects teleport points, while the layout value is an index into NPCBdata.
    // The two are separate numberings, so a new row needs both.
    struct World {
        const char* scene;
        int world;
        int layout;
    } worlds[] = {
        {"WorldScene", TeleportWorld::OpenWorld, NpcLayout::OpenWorld},
        {"RefugeCursedHumans", TeleportWorld::Hub, NpcLayout::Hub},
        {"Cfc", TeleportWorld::SingleArena, NpcLayout::SingleArena},
    };
    for (const World& w : worlds) {
        SCOPED_TRACE(w.scene);
        ASSERT_TRUE(Load(w.scene));
        ASSERT_TRUE(nav.hasMesh());
        // Every position is collected with a label first, so that one loop can check them all and
        // a failure names the point.
        std::vector<std::pair<std::string, Vector3>> points;
        for (const TeleportPointData& p : data.SceneLocationData->TeleportPointData)
            if (p.world == w.world) points.emplace_back("teleport " + p.Name, p.position);
        // Without this, a wrong world value would match no teleport points and they would go
        // unchecked.
        ASSERT_GT(points.size(), 0u) << "every world has a teleport point";
        // Reading with at() makes a layout outside the table throw instead of reading past its
        // end. The keys below are read the same way, so NPCKey needs an entry for each position.
        const NPCBData& build = data.NPCB->NPCBdata.at(static_cast<size_t>(w.layout));
        for (size_t i = 0; i < build.npcPosition.size(); ++i)
            points.emplace_back("placement " + build.NPCKey.at(i), build.npcPosition[i].P);
        for (const PatrolPoint& patrol : build.PatrolPoints)
            for (const Vector3& p : patrol.PatrolPoints) points.emplace_back("patrol point", p);
        // The start of a new character is a constant and not in the data, so it is added by hand,
        // for the open world only.
        if (w.world == TeleportWorld::OpenWorld)
            points.emplace_back("new character start", kNewCharacterStart);

        for (const auto& [what, p] : points) {
            SCOPED_TRACE(what + " at " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                         std::to_string(p.z));
            const std::optional<float> ground = GroundUnder(p);
            // Asserted because the value is dereferenced next. A failed assertion ends the whole
            // test, so later points and worlds are then not checked.
            ASSERT_TRUE(ground.has_value());
            // The ground may lie up to 0.3 above or below the point: for the new character start
            // at 1.29, from 0.99 to 1.59.
            EXPECT_NEAR(*ground, p.y, 0.3f);
            engine::NavMeshHit hit;
            ASSERT_TRUE(nav.SamplePosition(p, hit, 1.0f, engine::kAllNavAreas));
            // The search above accepts mesh up to 1.0 away. This narrows it to less than 0.5
            // sideways, with both heights set to zero so that a difference in height does not
            // count.
            EXPECT_LT(Vector3::Distance({hit.position.x, 0, hit.position.z}, {p.x, 0, p.z}), 0.5f);
        }
    }
}

TEST_F(GameScenesTest, TheOpenWorldHasShrinesAtItsPointsWallsOnTheLevelLayersAndADeathBelowALedge) {
    const GameData data = GameData::Load(engine.assets());
    ASSERT_TRUE(data.SceneLocationData);
    ASSERT_TRUE(Load("WorldScene"));
    for (const TeleportPointData& p : data.SceneLocationData->TeleportPointData) {
        if (p.world != TeleportWorld::OpenWorld) continue;
        SCOPED_TRACE(p.Name);
        // The scene object is found by the point's key: key 1 needs an object named "ShrinePlace
        // 1".
        const engine::SceneObject* shrine = engine.Find("ShrinePlace " + std::to_string(p.key));
        ASSERT_NE(shrine, nullptr);
        // The shrine's place is stored in the scene and the point's in the data, so moving one
        // without the other fails here.
        EXPECT_LT(Vector3::Distance(shrine->transform().position(), p.position), 0.01f);
    }
    // A missing object gives -1, which matches none of the expected layers, so it fails the
    // comparison instead of dereferencing null.
    auto layerOf = [&](const char* name) {
        const engine::SceneObject* o = engine.Find(name);
        return o ? o->layer() : -1;
    };
    EXPECT_EQ(layerOf("Wall (17)"), 17);
    EXPECT_EQ(layerOf("Wall (19)"), 19);
    EXPECT_EQ(layerOf("DeathZone"), 10);
    // Off the ledge's edge a body falls into the death zone.
    std::vector<engine::RaycastHit> below =
        engine::Physics::RaycastAll({-30, 10, -15}, {0, -1, 0}, 20.0f, engine::Physics::AllLayers,
                                    engine::QueryTriggerInteraction::Collide);
    // The ray runs from height 10 down to -10 and includes triggers, unlike GroundUnder. Two hits
    // are needed at least, for the ledge and the zone under it, and the check also guards
    // below[0].
    ASSERT_GE(below.size(), 2u);
    EXPECT_EQ(below[0].collider->gameObject().name(), "Ledge");
    // The zone is searched for among all the hits, so other colliders may lie between it and the
    // ledge.
    bool deathBelow = false;
    for (const engine::RaycastHit& hit : below)
        deathBelow |= hit.collider->gameObject().name() == "DeathZone";
    EXPECT_TRUE(deathBelow);
}

// What a window shows of them: each world's terrain drawn from its own collider, and the
// open world's shrines, walls and ledge as meshes with materials.
TEST_F(GameScenesTest, TheWorldsGroundAndLandmarksAreDrawn) {
    for (const char* scene : {"WorldScene", "RefugeCursedHumans", "Cfc"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(Load(scene));
        const engine::SceneObject* terrain = engine.Find("Terrain");
        ASSERT_NE(terrain, nullptr);
        // The renderer must sit on the terrain object itself, while for the landmarks below a
        // child may carry it.
        const auto* look = terrain->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->mesh, "terrain");
        EXPECT_EQ(look->materialCount(), 1u);
    }
    // The loop above ended with another scene, so the open world has to be loaded again before its
    // landmarks are looked up.
    ASSERT_TRUE(Load("WorldScene"));
    for (const char* landmark : {"ShrinePlace 1", "Wall (17)", "Wall (19)", "Ledge"}) {
        const engine::SceneObject* o = engine.Find(landmark);
        ASSERT_NE(o, nullptr) << landmark;
        const auto* look = o->GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_NE(look, nullptr) << landmark;
        EXPECT_FALSE(look->mesh.empty()) << landmark;
        EXPECT_EQ(look->materialCount(), 1u) << landmark;
    }
}

TEST_F(GameScenesTest, EverySceneHasNavigationSettingsAndTheCreationFloorIsAtTheOrigin) {
    // This covers more scenes than the three worlds, but asks only for the settings object, not
    // for a built mesh.
    for (const char* scene : {"EmptyScene", "LoginScene", "CharacterCreation", "WorldScene",
                              "RefugeCursedHumans", "Cfc", "Abyss"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(Load(scene));
        EXPECT_NE(engine.FindFirst<engine::NavMeshSettings>(), nullptr);
    }
    // Loaded again because the loop ended on another scene.
    ASSERT_TRUE(Load("CharacterCreation"));
    const std::optional<float> floor = GroundUnder({0, 0, 0});
    ASSERT_TRUE(floor.has_value());
    // The first solid surface on the vertical line through the origin has to be the floor:
    // anything solid up to 5 above it would be hit first and fail the height.
    EXPECT_NEAR(*floor, 0.0f, 0.01f);
}

}  // namespace
}  // namespace tharnvale::testing
