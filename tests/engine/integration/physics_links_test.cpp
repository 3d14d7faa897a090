// The engine's facilities working together: animated root motion through a character
// controller, and level colliders marked walkable becoming navigation floor.

#include <gtest/gtest.h>

#include "build_paths.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"

namespace engine {
namespace {

EngineOptions TestAssets() {
    EngineOptions o;
    o.assetsDir = THARNVALE_TEST_DATA;
    return o;
}

// The position is the box's centre, so a floor of height 1 placed at y -0.5 has its top at y 0.
BoxCollider& Box(Engine& engine, const char* name, Vector3 position, Vector3 size, bool walkable) {
    SceneObject& o = engine.CreateObject(name);
    o.transform().SetPosition(position);
    auto* box = o.AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetWalkable(walkable);
    return *box;
}

TEST(PhysicsLinks, RootMotionOfAnAnimatorGoesThroughTheCharacterControllerAndStopsAtWalls) {
    Engine engine(TestAssets());
    Box(engine, "Floor", {0, -0.5f, 0}, {20, 1, 20}, true);
    // Centred on z 3 and 0.2 thick, so the face the hero meets is at z 2.9.
    Box(engine, "Wall", {0, 1, 3}, {4, 2, 0.2f}, false);
    SceneObject& hero = engine.CreateObject("Hero");
    auto* controller = hero.AddComponent<CharacterController>();
    // A centre 1 m up with a height of 2 puts the capsule's foot at the object's origin, on the
    // floor's top.
    controller->SetCenter({0, 1, 0});
    controller->SetHeight(2.0f);
    controller->SetRadius(0.5f);
    auto* animator = hero.AddComponent<Animator>();
    ASSERT_TRUE(animator->SetRuntimeAnimatorController("hero"));
    animator->applyRootMotion = true;
    animator->SetBool("Run", true);  // 2 m a second straight ahead (+z)
    // Five seconds at 2 m a second would cover 10 m, far past the wall, so only a collision can
    // end the run short of it.
    for (int i = 0; i < 40; ++i) engine.Frame(0.125f);
    const Vector3 p = hero.transform().position();
    EXPECT_GT(p.z, 2.0f) << "the run moved the body";
    // The wall's centre less half its thickness and the body's radius gives 2.4, with a centimetre
    // of slack.
    EXPECT_LT(p.z, 3.0f - 0.1f - 0.5f + 0.01f) << "but the wall stopped it";
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
}

TEST(PhysicsLinks, WalkableCollidersBecomeNavigationFloorAndOthersDoNot) {
    Log::SetStderr(false);
    Engine engine(TestAssets());
    Box(engine, "Floor", {0, -0.5f, 0}, {20, 1, 20}, true);
    // The crate spans x 28 to 32 and the floor ends at x 10, so no floor is near enough to answer
    // for it.
    Box(engine, "Crate", {30, 0.5f, 0}, {4, 1, 4}, false);
    ASSERT_TRUE(engine.System<Navigation>().Build());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({2, 0.5f, 2}, hit, 1.0f, -1));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
    // The point is half a metre above the crate's top, within the 1 m search, so a crate taken for
    // floor would be found.
    EXPECT_FALSE(NavMesh::SamplePosition({30, 1.5f, 0}, hit, 1.0f, -1)) << "the crate is not floor";
    Log::SetStderr(true);
}

}  // namespace
}  // namespace engine
