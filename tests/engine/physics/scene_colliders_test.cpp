/*
 * Feeds JSON scenes to the engine's scene loader and checks the colliders that result through what
 * they do: raycasts, bounds and walkable triangles. Valid input must give working shapes. Input
 * with one bad field must fail the load with an error naming the source, the object and the field,
 * and leave no collider behind. The last test skips the loader and passes fields directly through
 * VisitFields, out of one component and into a new one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/fields.h"
#include "engine/core/scenes.h"
#include "physics_fixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

// Wraps a component list in a single object. The malformed cases rely on its name, which the error
// must quote, and on its place at z 5, straight ahead of their final raycast.
Json Scene(const Json& components) {
    return Json{
        {"objects", {{{"name", "Thing"}, {"position", {0, 0, 5}}, {"components", components}}}}};
}

using SceneCollidersTest = PhysicsTest;

TEST_F(SceneCollidersTest, ScenesDeclareWorkingColliders) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Gate", "position": [0, 0, 5], "layer": 17, "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [4, 2, 1]}}]},
        {"name": "Zone", "position": [0, 1, 2], "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.5}}]},
        {"name": "Ground", "components": [
            {"type": "MeshCollider", "fields": {"walkable": true,
             "vertices": [[-5, 0, -5], [-5, 0, 5], [5, 0, 5], [5, 0, -5]],
             "triangles": [0, 1, 2, 0, 2, 3]}}]},
        {"name": "Hero", "position": [0, 0, -3], "components": [
            {"type": "CharacterController", "fields": {"center": [0, 1, 0], "height": 2.3,
             "radius": 0.4, "stepOffset": 0.25}}]}
    ]})");
    std::string error;
    ASSERT_TRUE(engine.scenes().BuildScene(scene, "test scene", &error)) << error;

    RaycastHit hit;
    // Along z at height 1 the Zone sphere begins at 2 - 0.5 = 1.5, ahead of the Gate at 4.5. Zone
    // is a trigger, so this also needs a raycast without a mask to report triggers.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->name(), "Zone");
    // The mask keeps layer 17 alone, so the ray passes through Zone. Gate is 1 deep about z 5,
    // which puts its near face at 5 - 0.5 = 4.5.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::forward(), hit, Physics::Infinity, 1 << 17));
    EXPECT_EQ(hit.collider->name(), "Gate");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // At x 1, z 1 the ray drops clear of Gate, Zone and Hero, leaving only the mesh to stop it.
    ASSERT_TRUE(Physics::Raycast({1, 3, 1}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->name(), "Ground");

    auto* hero = engine.Find("Hero")->GetComponent<CharacterController>();
    ASSERT_NE(hero, nullptr);
    EXPECT_FLOAT_EQ(hero->height(), 2.3f);
    EXPECT_FLOAT_EQ(hero->stepOffset(), 0.25f);
    // The height covers the whole capsule, round ends included, so it equals the vertical extent
    // of the bounds.
    EXPECT_NEAR(hero->bounds().size().y, 2.3f, 1e-4f);

    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    Physics::CollectWalkableTriangles(vertices, triangles);
    // Two triangles of three indices each, all from Ground: the colliders that do not set walkable
    // add nothing.
    EXPECT_EQ(triangles.size(), 6u);
}

TEST_F(SceneCollidersTest, MalformedColliderFailsTheLoadNamingTheField) {
    struct Case {
        Json component;
        const char* expected;
    };
    // Each expected text is a fragment of the message. In the index case, 2 is the position in the
    // triangle list and 7 the value there, while three vertices allow only 0 to 2.
    const Case cases[] = {
        {{{"type", "BoxCollider"}, {"fields", {{"size", {1, -2, 1}}}}},
         "(BoxCollider): field 'size': must be finite and not negative, got [1, -2, 1]"},
        {{{"type", "BoxCollider"}, {"fields", {{"size", {1, 2}}}}}, "field 'size'"},
        {{{"type", "SphereCollider"}, {"fields", {{"radius", -0.5}}}},
         "(SphereCollider): field 'radius': must be finite and not negative, got -0.5"},
        {{{"type", "CapsuleCollider"}, {"fields", {{"direction", 3}}}},
         "(CapsuleCollider): field 'direction': must be 0 (x), 1 (y) or 2 (z), got 3"},
        {{{"type", "MeshCollider"},
          {"fields", {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {"triangles", {0, 1}}}}},
         "(MeshCollider): field 'triangles': has 2 triangle indices"},
        {{{"type", "MeshCollider"},
          {"fields", {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {"triangles", {0, 1, 7}}}}},
         "field 'triangles': index 2 (7) is outside the 3 vertices"},
        {{{"type", "MeshCollider"}, {"fields", {{"convex", true}, {"vertices", {{0, 0}}}}}},
         "(MeshCollider): field 'vertices': (/0) expected a 3-vector"},
        {{{"type", "CharacterController"}, {"fields", {{"skinWidth", -0.1}}}},
         "(CharacterController): field 'skinWidth': must be finite and not negative"},
        {{{"type", "CharacterController"}, {"fields", {{"isTrigger", true}}}},
         "unknown field 'isTrigger'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string error;
        // Json::array is spelled out because braces around a single Json value may be taken as a
        // copy of it instead of a one-element list.
        EXPECT_FALSE(
            engine.scenes().BuildScene(Scene(Json::array({c.component})), "bad.json", &error));
        EXPECT_THAT(error, HasSubstr("bad.json"));
        EXPECT_THAT(error, HasSubstr("'Thing'"));
        EXPECT_THAT(error, HasSubstr(c.expected));
        // Nothing of the file is left behind, colliders included.
        EXPECT_EQ(engine.FindFirst<Collider>(true), nullptr);
        // Asks the physics world itself, which could still hold a shape after the object lookup
        // finds none.
        EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward()));
    }
}

TEST_F(SceneCollidersTest, ColliderFieldsRoundTrip) {
    SceneObject& o = engine.CreateObject("Pill");
    auto* capsule = o.AddComponent<CapsuleCollider>();
    capsule->SetDirection(2);
    capsule->SetHeight(3.0f);
    capsule->SetIsTrigger(true);
    Json out;
    FieldVisitor writer(out, nullptr);
    capsule->VisitFields(writer);
    EXPECT_EQ(out["direction"], 2);
    EXPECT_EQ(out["height"], 3.0f);
    EXPECT_EQ(out["isTrigger"], true);

    auto* copy = engine.CreateObject("Copy").AddComponent<CapsuleCollider>();
    // The const reference selects reading: a visitor over a mutable Json writes into it, as above,
    // and one over a const Json reads from it.
    const Json& in = out;
    FieldVisitor reader(in, nullptr);
    copy->VisitFields(reader);
    EXPECT_EQ(copy->direction(), 2);
    EXPECT_TRUE(copy->isTrigger());
    // Direction 2 lays the capsule along z, so its height of 3 must appear there; this shows that
    // the fields read reach the shape as well as the getters.
    EXPECT_NEAR(copy->bounds().size().z, 3.0f, 1e-4f);

    auto* mesh = o.AddComponent<MeshCollider>();
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    Json meshOut;
    FieldVisitor meshWriter(meshOut, nullptr);
    mesh->VisitFields(meshWriter);
    auto* meshCopy = engine.CreateObject("Mesh copy").AddComponent<MeshCollider>();
    const Json& meshIn = meshOut;
    FieldVisitor meshReader(meshIn, nullptr);
    meshCopy->VisitFields(meshReader);
    EXPECT_EQ(meshCopy->vertices(), mesh->vertices());
    EXPECT_EQ(meshCopy->triangles(), mesh->triangles());
}

}  // namespace
}  // namespace engine::testing
