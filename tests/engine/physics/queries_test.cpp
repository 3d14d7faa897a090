/*
 * Builds small scenes of colliders in code and checks what the static Physics queries, and a
 * character controller's move, answer about them. Expected distances are worked out by hand from
 * where the faces stand, so changing a size or a position means redoing the number beside it.
 * Apart from one act that destroys a component, no frame is run between a change and the query
 * that must see it: the query itself has to bring the world up to date. Where the cases of a table
 * make objects they share the test's one engine, so they destroy whatever could stand in a later
 * case's ray. Names() turns results into lists of object names, which ElementsAre compares in
 * order as well as in content.
 */
#include <cmath>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order of the hits, so a matcher on the result also checks the sorting. The collider
// reference in a hit goes empty when its collider is destroyed, hence the "<gone>" entry instead
// of a call through null.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider ? h.collider->name() : "<gone>");
    return out;
}
// There is no test for an empty reference here: call it on a list straight from an overlap query,
// before anything in it is destroyed.
std::vector<std::string> Names(const std::vector<Ref<Collider>>& colliders) {
    std::vector<std::string> out;
    for (const auto& c : colliders) out.push_back(c->name());
    return out;
}

// isfinite is false for NaN and for both infinities, so one test per number covers every bad
// value.
bool Finite(const RaycastHit& h) {
    return std::isfinite(h.distance) && std::isfinite(h.point.x) && std::isfinite(h.point.y) &&
           std::isfinite(h.point.z) && std::isfinite(h.normal.x);
}

using QueriesTest = PhysicsTest;

TEST_F(QueriesTest, RaycastReportsTheNearestSurface) {
    // The farther box is made first, so an answer that merely followed creation order would name
    // "Far" and fail.
    AddBox("Far", {0, 0, 10}, {2, 2, 2});
    AddBox("Near", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));  // direction need not be unit
    EXPECT_EQ(hit.collider->name(), "Near");
    // Near spans z 4 to 6. The direction is 2 long, yet the distance comes back as 4 and not 2: it
    // is measured in world units, not in multiples of the direction.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_TRUE(Vector3::Approximately(hit.point, {0, 0, 4}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(hit.normal, {0, 0, -1}, 1e-4f));
    // The face is at 4, so a ray of 3.9 ends just short of it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.9f));
    // From inside a solid the ray leaves it unseen and finds the next one.
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit));
    // The ray started at z 5, the very centre of "Near", so neither its front nor its back face
    // may be reported.
    EXPECT_EQ(hit.collider->name(), "Far");
}

TEST_F(QueriesTest, RaycastAllListsEachColliderOnceNearestFirst) {
    // Made far to near, so creation order is not the answer. The mesh has two parallel
    // sheets the ray crosses: it is still one collider with one (its nearest) hit.
    AddBox("Third", {0, 0, 9}, {2, 2, 2});
    SceneObject& sheets = engine.CreateObject("Sheets");
    // Vertices 0 to 3 are the sheet at z 6 and 4 to 7 the one at z 6.5. A ray along x = y = 0 runs
    // exactly through the diagonal that a sheet's two triangles share, so as many as four
    // triangles can answer for this one collider.
    sheets.AddComponent<MeshCollider>()->SetMesh({{-1, -1, 6},
                                                  {1, -1, 6},
                                                  {1, 1, 6},
                                                  {-1, 1, 6},
                                                  {-1, -1, 6.5f},
                                                  {1, -1, 6.5f},
                                                  {1, 1, 6.5f},
                                                  {-1, 1, 6.5f}},
                                                 {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    AddSphere("First", {0, 0, 3}, 0.5f);
    AddSphere("Behind", {0, 0, -3}, 0.5f);
    const std::vector<RaycastHit> hits = Physics::RaycastAll({0, 0, 0}, Vector3::forward());
    EXPECT_THAT(Names(hits), ElementsAre("First", "Sheets", "Third"));
    ASSERT_EQ(hits.size(), 3u);
    // The surfaces nearest the origin: 3 - 0.5 for the sphere, the first sheet at 6, and 9 - 1 for
    // the box.
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 6.0f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 8.0f, 1e-4f);
    // A limit of 7 falls between the sheets at 6 and the box face at 8, so the list loses just its
    // last entry.
    EXPECT_THAT(Names(Physics::RaycastAll({0, 0, 0}, Vector3::forward(), 7.0f)),
                ElementsAre("First", "Sheets"));
}

// The form that fills a kept vector answers as the one that returns a new one, and leaves
// nothing of an earlier answer behind, a longer one or one that found nothing.
TEST_F(QueriesTest, RaycastAllIntoAKeptVectorAnswersAsTheReturnedList) {
    AddSphere("Near", {0, 0, 3}, 0.5f);
    AddBox("Far", {0, 0, 9}, {2, 2, 2});
    AddBox("Side", {4, 0, 0}, {1, 1, 1});
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float distance;
    };
    // The order of the cases matters, because one vector is carried through them. The lists are 2,
    // 1, 0, 1, 0 and 2 long: near at 2.5 and far at 8, then near alone within 5, and so on. The
    // vector therefore has to shrink, empty and grow again.
    const Case cases[] = {
        {"both ahead", {0, 0, 0}, Vector3::forward(), 20.0f},
        {"the near one only", {0, 0, 0}, Vector3::forward(), 5.0f},
        {"nothing", {0, 0, 0}, Vector3::back(), 20.0f},
        {"sideways", {0, 0, 0}, Vector3::right(), 20.0f},
        {"zero length", {0, 0, 0}, Vector3::forward(), 0.0f},
        {"both again", {0, 0, 0}, Vector3::forward(), 20.0f},
    };
    std::vector<RaycastHit> kept;
    for (const Case& c : cases) {
        const std::vector<RaycastHit> fresh =
            Physics::RaycastAll(c.origin, c.direction, c.distance);
        Physics::RaycastAll(c.origin, c.direction, c.distance, Physics::AllLayers,
                            QueryTriggerInteraction::UseGlobal, kept);
        EXPECT_EQ(Names(kept), Names(fresh)) << c.name;
        ASSERT_EQ(kept.size(), fresh.size()) << c.name;
        for (size_t i = 0; i < kept.size(); ++i) {
            // Compared exactly, with no tolerance: both forms get the same input and nothing moves
            // between the two calls.
            EXPECT_EQ(kept[i].distance, fresh[i].distance) << c.name;
            EXPECT_EQ(kept[i].point, fresh[i].point) << c.name;
            EXPECT_EQ(kept[i].normal, fresh[i].normal) << c.name;
        }
    }
}

TEST_F(QueriesTest, TriangleMeshesAreHitFromEitherSide) {
    AddQuad("Sheet", {-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    // The normal faces back against the ray whichever way the triangles are wound: up for the ray
    // coming down, down for the one coming up from below.
    EXPECT_TRUE(Vector3::Approximately(hit.normal, Vector3::up(), 1e-4f));
    ASSERT_TRUE(Physics::Raycast({0, -5, 0}, Vector3::up(), hit));
    EXPECT_TRUE(Vector3::Approximately(hit.normal, Vector3::down(), 1e-4f));
}

TEST_F(QueriesTest, LinecastStopsAtItsEndAndMeasuresFromItsStart) {
    AddBox("Wall", {0, 1, 5}, {4, 2, 0.2f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 1, 1}, {0, 1, 9}, hit));
    // The wall is 0.2 thick around z 5, so its near face is at 4.9, which is 3.9 from the start at
    // z 1. The line ending at 4.8 below stops 0.1 short of it, and a line whose two ends coincide
    // has no length to hit anything with.
    EXPECT_NEAR(hit.distance, 3.9f, 1e-4f);
    EXPECT_FALSE(Physics::Linecast({0, 1, 1}, {0, 1, 4.8f}));
    EXPECT_FALSE(Physics::Linecast({0, 1, 1}, {0, 1, 1}));
}

TEST_F(QueriesTest, LayerMaskAndTriggerChoiceSelectWhatIsHit) {
    BoxCollider& solid = AddBox("Solid", {0, 0, 10}, {2, 2, 2});
    solid.gameObject().SetLayer(17);
    // The trigger stands in front of the solid box, so a query that skips it, by layer or by
    // trigger choice, shows that by reaching "Solid" behind.
    BoxCollider& zone = AddBox("Zone", {0, 0, 5}, {2, 2, 2});
    zone.SetIsTrigger(true);
    zone.gameObject().SetLayer(10);
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        const char* expected;  // nullptr: no hit
    };
    using Q = QueryTriggerInteraction;
    // UseGlobal follows the global switch, while Ignore and Collide override it: row three ignores
    // the zone though the switch is on, and row four hits it though the switch is off. Row eight
    // has the zone's layer 10 missing from its mask, so the ray goes on to "Solid" although
    // triggers count. A mask of 0 selects no layer.
    const Case cases[] = {
        {Physics::AllLayers, Q::UseGlobal, true, "Zone"},
        {Physics::AllLayers, Q::UseGlobal, false, "Solid"},
        {Physics::AllLayers, Q::Ignore, true, "Solid"},
        {Physics::AllLayers, Q::Collide, false, "Zone"},
        {1 << 17, Q::Collide, true, "Solid"},
        {1 << 10, Q::Collide, true, "Zone"},
        {1 << 10, Q::Ignore, true, nullptr},
        {(1 << 17) | (1 << 19), Q::UseGlobal, true, "Solid"},
        {0, Q::Collide, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mask " << c.mask << " triggers " << static_cast<int>(c.triggers)
                     << " global " << c.globalHitsTriggers);
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        const bool found = Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, Physics::Infinity,
                                            c.mask, c.triggers);
        ASSERT_EQ(found, c.expected != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->name(), c.expected);
        }
        // The sphere spans z 4.5 to 5.5, inside the zone and well short of the solid box, which
        // begins at z 9. So the overlap holds one collider exactly when the ray's answer was
        // "Zone", and none otherwise. The inner choice is there because a std::string must not be
        // built from a null pointer.
        EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 0.5f, c.mask, c.triggers).size(),
                  std::string(c.expected ? c.expected : "") == "Zone" ? 1u : 0u);
    }
    // Layers and the trigger flag changed after queries have run count from the next one.
    solid.gameObject().SetLayer(10);
    zone.gameObject().SetLayer(17);
    zone.SetIsTrigger(false);
    // The two boxes have swapped layers and the zone is solid now. Asking with Ignore proves the
    // cleared trigger flag was seen, since the zone would be skipped if it still counted as a
    // trigger; asking for layer 10 must pass through the zone to reach the other box.
    for (const auto& [mask, expected] : {std::pair{1 << 17, "Zone"}, std::pair{1 << 10, "Solid"}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, Physics::Infinity, mask,
                                     Q::Ignore));
        EXPECT_EQ(hit.collider->name(), expected);
    }
}

// Rays asked together get the answers each gets alone, whatever the shapes and filters.
TEST_F(QueriesTest, RaycastEachAnswersEveryRayAsRaycastAlone) {
    // The scene gives the filters something to choose between: a turned crate alone on layer 3, a
    // ball, a triangle mesh, and a trigger zone that encloses the crate and the ball, so rays from
    // outside meet the zone first whenever triggers count.
    AddBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    AddBox("Crate", {1, 0.5f, 0}, {1, 1, 1}, Quaternion::Euler(0, 30, 0)).gameObject().SetLayer(3);
    AddSphere("Ball", {-1, 0.4f, 0.5f}, 0.4f);
    AddBox("Zone", {0, 1, 0}, {6, 2, 6}).SetIsTrigger(true);
    AddQuad("Ramp", {-3, 0.2f, -2}, {-1, 0.2f, -2}, {-1, 1.2f, -4}, {-3, 1.2f, -4});
    const float inf = Physics::Infinity;
    // The last three rays must find nothing: one leaves upwards from above everything, one has no
    // direction, and one has a NaN origin. They share a batch with good rays, so a bad ray that
    // disturbed its neighbours' answers would show.
    const Ray rays[] = {{{1, 3, 0}, Vector3::down()},         {{-1, 3, 0.5f}, Vector3::down()},
                        {{-2, 3, -3}, Vector3::down()},       {{5, 3, 5}, Vector3::down()},
                        {{-4, 0.5f, 0.5f}, Vector3::right()}, {{0, 3, 0}, Vector3::up()},
                        {{0, 0.5f, 0}, Vector3::zero()},      {{0, NAN, 0}, Vector3::down()}};
    // Lengths belong to rays by index, and differ so that a mix-up would show. Ray 1 needs its 2.5
    // to get from y 3 to the ball's top at 0.8, which is 2.2 away; ray 3 has 3.2 to reach the
    // floor 3 below.
    const float lengths[] = {10, 2.5f, inf, 3.2f, 8, 10, 10, 10};
    using Q = QueryTriggerInteraction;
    // In turn: everything, everything but triggers, neither triggers nor the crate, and the
    // crate's layer alone.
    const std::pair<int, Q> filters[] = {{Physics::AllLayers, Q::Collide},
                                         {Physics::AllLayers, Q::Ignore},
                                         {~(1 << 3), Q::Ignore},
                                         {1 << 3, Q::Collide}};
    int hitCount = 0;
    for (const auto& [mask, triggers] : filters) {
        RaycastHit hits[std::size(rays)];
        bool found[std::size(rays)];
        Physics::RaycastEach(rays, lengths, hits, found, mask, triggers);
        for (size_t i = 0; i < std::size(rays); ++i) {
            SCOPED_TRACE(::testing::Message() << "mask " << mask << " ray " << i);
            RaycastHit alone;
            ASSERT_EQ(found[i], Physics::Raycast(rays[i], alone, lengths[i], mask, triggers));
            // Without a hit the contents of the two records are not compared, only that both calls
            // said no.
            if (!found[i]) continue;
            ++hitCount;
            EXPECT_EQ(hits[i].collider, alone.collider);
            EXPECT_FLOAT_EQ(hits[i].distance, alone.distance);
            EXPECT_TRUE(Vector3::Approximately(hits[i].point, alone.point, 1e-6f));
            EXPECT_TRUE(Vector3::Approximately(hits[i].normal, alone.normal, 1e-6f));
        }
    }
    // Guards against an empty success: if both forms found nothing, every comparison above would
    // still agree. There are 8 rays under 4 filters, 32 pairs in all, and more than 12 of them
    // have to hit.
    EXPECT_GT(hitCount, 12);
}

TEST_F(QueriesTest, SphereCastAllReportsWhatItStartsInAtDistanceZero) {
    AddBox("Inside", {0, 0, 0.4f}, {1, 1, 1});  // overlaps the sphere at the start
    AddSphere("Ahead", {0, 0, 6}, 0.5f);
    AddBox("Beyond", {0, 0, 20}, {1, 1, 1});
    AddSphere("Behind", {0, 0, -3}, 0.5f);
    AddSphere("Aside", {3, 0, 3}, 0.5f);
    // The cast sweeps a sphere of radius 1 from z 0 to z 10, so it reaches as far as z 11.
    // "Beyond" begins at 19.5, "Behind" lies the other way, and "Aside" is 3 from the axis where
    // contact needs 1.5 or less.
    const std::vector<RaycastHit> hits =
        Physics::SphereCastAll({0, 0, 0}, 1.0f, Vector3::forward(), 10.0f);
    EXPECT_THAT(Names(hits), ElementsAre("Inside", "Ahead"));
    ASSERT_EQ(hits.size(), 2u);
    // A collider overlapped at the start has no point of first contact, so its hit holds fixed
    // values: distance 0, a zero point, and a normal straight against the cast.
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector3::zero());
    EXPECT_EQ(hits[0].normal, Vector3::back());
    // Contact comes when the centres are 1 + 0.5 apart, so the sphere has travelled 6 - 1.5 = 4.5,
    // and the touching point is the target's near side at 5.5.
    EXPECT_NEAR(hits[1].distance, 4.5f, 1e-3f);
    EXPECT_TRUE(Vector3::Approximately(hits[1].point, {0, 0, 5.5f}, 1e-3f));
    EXPECT_TRUE(Vector3::Approximately(hits[1].normal, Vector3::back(), 1e-3f));
    // Distance 0: just what it starts in.
    EXPECT_THAT(Names(Physics::SphereCastAll({0, 0, 0}, 1.0f, Vector3::forward(), 0.0f)),
                ElementsAre("Inside"));
}

TEST_F(QueriesTest, SphereAndCapsuleCastFindTheNearestColliderOnTheirWay) {
    AddBox("Wall", {0, 0, 6}, {4, 4, 1});
    // The post's centre is 1.6 off the axis and its radius is 0.2. A sphere of radius 1.5 touches
    // it because 1.5 + 0.2 is more than 1.6; one of radius 0.5 passes, and reaches the wall face
    // at 5.5 after travelling 5.
    AddSphere("Post", {1.6f, 0, 3}, 0.2f);
    RaycastHit hit;
    // A thin ray passes the post; a fat sphere does not.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 1.5f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->name(), "Post");
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    // A capsule lying along x reaches the post with its end.
    ASSERT_TRUE(Physics::CapsuleCast({-1, 0, 0}, {1.3f, 0, 0}, 0.3f, Vector3::forward(), hit));
    // This capsule's end is centred at x 1.3, which leaves 0.3 to the post's centre, less than the
    // 0.3 + 0.2 of the two radii. The next capsule ends at x 1, leaving 0.6, so it passes and
    // meets the wall after 5.5 - 0.3 = 5.2.
    EXPECT_EQ(hit.collider->name(), "Post");
    ASSERT_TRUE(Physics::CapsuleCast({-1, 0, 0}, {1, 0, 0}, 0.3f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
    EXPECT_NEAR(hit.distance, 5.2f, 1e-3f);
}

TEST_F(QueriesTest, OverlapSphereListsOverlappingCollidersByInstanceId) {
    AddSphere("A", {0.8f, 0, 0}, 0.5f);
    AddBox("B", {-1.2f, 0, 0}, {1, 1, 1});
    AddSphere("Apart", {2.0f, 0, 0}, 0.5f);
    AddBox("Just clear", {0, 1.6f, 0}, {1, 1, 1});
    // "A" comes first because it was made first. "Apart" is 2 away where touching needs 1.5, and
    // the last box begins at y 1.1, just above the sphere's top at 1.
    EXPECT_THAT(Names(Physics::OverlapSphere(Vector3::zero(), 1.0f)), ElementsAre("A", "B"));
}

TEST_F(QueriesTest, DegenerateInputsGiveNoHitAndNoNaN) {
    AddSphere("Target", {0, 0, 60}, 1.0f);
    const float nan = std::nanf("");
    const float inf = Mathf::Infinity;
    // Which queries the bad value reaches: rays take no radius, overlaps no direction.
    enum Reach { All, ShapesOnly, NotOverlaps };
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        float distance;
        float radius;
        Reach reach;
    };
    // Every row spoils one value of a query from z 55 towards the target's near side at z 59, well
    // within the length of 10. A query that quietly repaired the bad value could therefore find
    // the target and fail the test.
    const Case cases[] = {
        {"zero direction", {0, 0, 55}, Vector3::zero(), 10, 0.5f, NotOverlaps},
        {"tiny direction", {0, 0, 55}, {0, 0, 1e-9f}, 10, 0.5f, NotOverlaps},
        {"NaN direction", {0, 0, 55}, {nan, 0, 1}, 10, 0.5f, NotOverlaps},
        {"negative distance", {0, 0, 55}, {0, 0, 1}, -1, 0.5f, NotOverlaps},
        {"NaN distance", {0, 0, 55}, {0, 0, 1}, nan, 0.5f, NotOverlaps},
        {"NaN origin", {nan, 0, 55}, {0, 0, 1}, 10, 0.5f, All},
        {"infinite origin", {0, inf, 55}, {0, 0, 1}, 10, 0.5f, All},
        {"negative radius", {0, 0, 55}, {0, 0, 1}, 10, -0.5f, ShapesOnly},
        {"zero radius", {0, 0, 55}, {0, 0, 1}, 10, 0.0f, ShapesOnly},
        {"NaN radius", {0, 0, 55}, {0, 0, 1}, 10, nan, ShapesOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // Rays are left out for the bad radius rows: they take no radius, so their input would be
        // good and they would rightly hit the target.
        if (c.reach != ShapesOnly) {
            EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, hit, c.distance));
            EXPECT_THAT(Physics::RaycastAll(c.origin, c.direction, c.distance), IsEmpty());
            // The end point is derived from the same bad values. With no direction it equals the
            // start, with a NaN it is NaN, and with a distance of -1 it lies at z 54, away from
            // the target.
            EXPECT_FALSE(Physics::Linecast(c.origin, c.origin + c.direction * c.distance));
        }
        EXPECT_FALSE(Physics::SphereCast(c.origin, c.radius, c.direction, hit, c.distance));
        EXPECT_THAT(Physics::SphereCastAll(c.origin, c.radius, c.direction, c.distance), IsEmpty());
        EXPECT_FALSE(Physics::CapsuleCast(c.origin, c.origin + Vector3::up(), c.radius, c.direction,
                                          hit, c.distance));
        if (c.reach != NotOverlaps) {
            EXPECT_THAT(Physics::OverlapSphere(c.origin, c.radius), IsEmpty());
        }
    }
    // The same queries with good input find the target, so the table tests the input.
    RaycastHit hit;
    // The control: a radius of 0.5 and a target of radius 1 meet after 60 - 55 - 1.5 = 3.5, inside
    // the length of 10.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 55}, 0.5f, {0, 0, 1}, hit, 10));
    EXPECT_TRUE(Finite(hit));
    EXPECT_EQ(hit.collider->name(), "Target");
    EXPECT_THAT(Physics::OverlapSphere({0, 0, 59}, 0.5f), ::testing::SizeIs(1));
}

TEST_F(QueriesTest, CollidersFollowTheirObjectAndItsParentsAtOnce) {
    SceneObject& body = engine.CreateObject("Body");
    SceneObject& bone = engine.CreateObject("Bone", &body.transform());
    bone.transform().SetLocalPosition({0, 1, 0});
    auto* box = bone.AddComponent<BoxCollider>();
    box->SetCenter({0, 0, 0.5f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, Vector3::forward(), hit));
    // The box keeps its default size of 1. Its centre is at z 0.5, so its near face is at z 0,
    // which is 5 from the ray's start.
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);

    body.transform().SetPosition({0, 0, 3});  // only the parent moves
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);

    body.transform().SetLocalScale({2, 2, 2});  // bone now at y 2, box 2 m, centre z 4
    // With everything doubled the box spans y 1 to 3, so the ray at 0.9 passes just under it. The
    // near face is at 4 - 1 = 3, so the distance stays 8 even though centre and size both changed.
    EXPECT_FALSE(Physics::Raycast({0, 0.9f, -5}, Vector3::forward(), 20.0f));
    ASSERT_TRUE(Physics::Raycast({0, 2, -5}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);

    body.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // +z turns to +x
    // Read with no query since the turn, so bounds() must work from the current pose. The centre's
    // offset from the body, (0, 2, 1) after scaling, turns to (1, 2, 0), and adding the body's (0,
    // 0, 3) gives (1, 2, 3). A quarter turn leaves the size of a cube's bounds as it was.
    const Bounds b = box->bounds();
    EXPECT_TRUE(Vector3::Approximately(b.center, {1, 2, 3}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(b.size(), {2, 2, 2}, 1e-4f));
}

// A sync visits what moved since the last one; after a pass that moved more transforms than
// there are colliders it looks at every collider instead. Each case runs both ways: among
// many colliders that stand still, and with many bare objects moved alongside.
TEST_F(QueriesTest, EveryWayOfMovingAColliderIsSeenByTheNextQuery) {
    struct Case {
        const char* name;
        // Moves the box from z 5 to z 8 somehow; `body` is its parent, `bone` its object.
        std::function<void(Transform& body, Transform& bone, Transform& elsewhere)> move;
    };
    // Each entry ends with the box centred at z 8 by a different route, so one expected distance
    // serves them all: the 2 m box has its near face at 7. The routes are 5 + 3, 8 + 0, 2 + 6, a
    // sideways offset turned forward, and a change of parent.
    const std::vector<Case> cases = {
        {"its object",
         [](Transform&, Transform& bone, Transform&) {
             bone.SetLocalPosition({0, 0, 3});
         }},
        {"its parent",
         [](Transform& body, Transform&, Transform&) {
             body.SetPosition({0, 0, 8});
         }},
        {"its object, then its parent back",
         [](Transform& body, Transform& bone, Transform&) {
             // The object's own move and its parent's move both matter here. Seeing just one of
             // them would leave the box at z 11 or at z 2.
             bone.SetLocalPosition({0, 0, 6});
             body.SetPosition({0, 0, 2});
         }},
        {"its parent, turned",
         [](Transform& body, Transform& bone, Transform&) {
             // The offset of 3 is along x, and the parent's turn of -90 degrees about y carries +x
             // onto +z, so the box ends at 5 + 3.
             bone.SetLocalPosition({3, 0, 0});
             body.SetPositionAndRotation({0, 0, 5}, Quaternion::Euler(0, -90, 0));
         }},
        {"a new parent that then moved",
         [](Transform&, Transform& bone, Transform& elsewhere) {
             // Passing false keeps the local pose rather than the world pose. The box must then
             // follow the new parent, whose move comes after the change.
             bone.SetParent(&elsewhere, false);
             bone.SetLocalPosition({0, 0, 0});
             elsewhere.SetPosition({0, 0, 8});
         }},
    };
    for (const bool crowd : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (crowd ? ", many moved" : ", many still"));
            SceneObject& body = engine.CreateObject("Body");
            body.transform().SetPosition({0, 0, 5});
            SceneObject& bone = engine.CreateObject("Bone", &body.transform());
            bone.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
            SceneObject& elsewhere = engine.CreateObject("Elsewhere");
            elsewhere.transform().SetPosition({50, 0, 0});
            std::vector<SceneObject*> others;
            for (int i = 0; i < 40; ++i) {
                others.push_back(&engine.CreateObject("Other"));
                // In the still case the 40 others carry colliders, so one moved object is few
                // beside 41 colliders. In the crowded case they are bare, and moving them means 40
                // transforms against the single collider in the world.
                if (!crowd) others.back()->AddComponent<SphereCollider>();
                others.back()->transform().SetPosition({-50, 0, i * 2.0f});
            }
            RaycastHit hit;
            // Also brings the starting poses into the world, so that the moves below are changes
            // since a sync and not part of the first one.
            ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
            EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);

            if (crowd)
                for (SceneObject* o : others) o->transform().SetPosition({-60, 0, 0});
            c.move(body.transform(), bone.transform(), elsewhere.transform());
            // An object moved and destroyed before the sync leaves nothing behind to visit.
            SceneObject& gone = engine.CreateObject("Gone");
            gone.transform().SetPosition({0, 0, 1});
            engine.DestroyImmediate(&gone);
            ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
            EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
            // The distance alone could come from the wrong object; this ties the hit to the box
            // that was moved.
            EXPECT_EQ(&hit.collider->gameObject(), &bone);

            // The engine is shared by the cases, so all of this has to go before the next one. In
            // the last case the bone hangs under "Elsewhere" and not under the body, so both are
            // destroyed.
            for (SceneObject* o : others) engine.DestroyImmediate(o);
            engine.DestroyImmediate(&body);
            engine.DestroyImmediate(&elsewhere);
        }
    }
}

// A body that moves at every step has what lies under it remembered between syncs; a
// collider that comes under it afterwards, by any way, still moves with it.
TEST_F(QueriesTest, ACollidersArrivingUnderAMovingBodyMoveWithIt) {
    struct Case {
        const char* name;
        // Puts a 2 m box 3 m ahead of `body`'s origin, under it.
        std::function<void(SceneObject& body, SceneObject& loose)> join;
    };
    // Whichever way the box arrives, it sits 3 ahead of the body. With the body finally at z 5 its
    // centre is at 8 and its near face at 7.
    const std::vector<Case> cases = {
        {"an object moved under it",
         [](SceneObject& body, SceneObject& loose) {
             loose.transform().SetParent(&body.transform(), false);
             loose.transform().SetLocalPosition({0, 0, 3});
         }},
        {"a new child object",
         [this](SceneObject& body, SceneObject&) {
             SceneObject& o = engine.CreateObject("New", &body.transform());
             o.transform().SetLocalPosition({0, 0, 3});
             o.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
         }},
        {"a collider added to a child",
         [this](SceneObject& body, SceneObject&) {
             SceneObject& o = engine.CreateObject("Bare", &body.transform());
             o.transform().SetLocalPosition({0, 0, 3});
             // The body moves once without it, so what lies under it is gathered anew.
             body.transform().SetPosition({0, 0, -5});
             // The answer is ignored: the call is made for the sync that any query brings, here
             // while the child still has no collider.
             Physics::Raycast({0, 0, 0}, Vector3::forward(), 100.0f);
             o.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& body = engine.CreateObject("Body");
        // The limb gives the body a collider to be remembered from the start. At y 10 it is clear
        // of the ray along y 0.
        SceneObject& limb = engine.CreateObject("Limb", &body.transform());
        limb.transform().SetLocalPosition({0, 10, 0});
        limb.AddComponent<SphereCollider>();
        SceneObject& loose = engine.CreateObject("Loose");
        loose.transform().SetPosition({50, 0, 0});
        loose.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        // Moving and querying gathers what lies under the body.
        for (float z : {-20.0f, -10.0f}) {
            // Two moves with a query after each, so the body is seen moving at successive syncs.
            body.transform().SetPosition({0, 0, z});
            Physics::Raycast({0, 0, 0}, Vector3::forward(), 100.0f);
        }
        c.join(body, loose);
        // The body has to move once more after the join: a remembered list without the newcomer
        // would leave the box behind, and the distance would not be 7.
        body.transform().SetPosition({0, 0, 5});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
        EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
        // The loose box may be under the body now: it goes first.
        engine.DestroyImmediate(&loose);
        engine.DestroyImmediate(&body);
    }
}

// What leaves a moving body (taken off it, put under another parent, switched off and on
// again, destroyed) stops moving with it, though the body's colliders were gathered before.
TEST_F(QueriesTest, ACollidersLeavingAMovingBodyStayBehind) {
    struct Case {
        const char* name;
        // Acts on `part`, a 2 m box 3 m ahead of the body, 5 m ahead of the origin; `shelf`
        // stands aside.
        std::function<void(SceneObject& part, SceneObject& shelf)> leave;
        // Negative stands for no hit. The 4 is the near face of a box still centred at z 5; a part
        // that wrongly followed the body to z 20 would be met at 22 instead, within the ray's 100.
        float expected;  // the ray's hit distance from the origin along +z, after the body moved
    };
    const std::vector<Case> cases = {
        {"taken off it",
         [](SceneObject& part, SceneObject&) { part.transform().SetParent(nullptr); }, 4.0f},
        {"put under another parent",
         [](SceneObject& part, SceneObject& shelf) {
             // With no second argument the part keeps its place in the world, so it stays at z 5
             // although the shelf stands at x 30.
             part.transform().SetParent(&shelf.transform());
         },
         4.0f},
        // Not brought back into the world by the body's next move.
        {"switched off", [](SceneObject& part, SceneObject&) { part.SetActive(false); }, -1.0f},
        {"switched off, put away and on again",
         [](SceneObject& part, SceneObject& shelf) {
             // The part changes parent while it is off, so when it comes back it must belong to
             // the shelf and not to the body it was gathered under.
             part.SetActive(false);
             part.transform().SetParent(&shelf.transform());
             part.SetActive(true);
         },
         4.0f},
        {"destroyed", [this](SceneObject& part, SceneObject&) { engine.DestroyImmediate(&part); },
         -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& shelf = engine.CreateObject("Shelf");
        shelf.transform().SetPosition({30, 0, 0});
        // Bystanders, so that a sync walks what moved rather than every collider.
        for (float x : {60.0f, 70.0f, 80.0f}) AddBox("Bystander", {x, 0, 0}, {1, 1, 1});
        SceneObject& body = engine.CreateObject("Body");
        SceneObject& part = engine.CreateObject("Part", &body.transform());
        part.transform().SetLocalPosition({0, 0, 3});
        part.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        // Moving and querying gathers what lies under the body.
        for (float z : {-20.0f, 2.0f}) {
            // The last of these moves puts the body at z 2, which is what sets the part at z 5
            // before it leaves.
            body.transform().SetPosition({0, 0, z});
            Physics::Raycast({0, 0, 0}, Vector3::forward(), 100.0f);
        }
        c.leave(part, shelf);
        body.transform().SetPosition({0, 0, 20});
        RaycastHit hit;
        const bool found = Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100.0f);
        ASSERT_EQ(found, c.expected >= 0);
        if (found) {
            EXPECT_NEAR(hit.distance, c.expected, 1e-4f);
        }
        // The part may still be under the body or the shelf: it goes first.
        if (std::string(c.name) != "destroyed") engine.DestroyImmediate(&part);
        engine.DestroyImmediate(&body);
        engine.DestroyImmediate(&shelf);
    }
}

// Pooled objects switch their colliders off and on in numbers, and some go for good while
// off: what comes back, and what stayed on throughout, moves with its body; what went is
// never found.
TEST_F(QueriesTest, CollidersSwitchedOffInNumbersComeBackWithTheirBodies) {
    constexpr int kBodies = 1200;  // enough switched off at once to sweep the idle entries
    enum Fate { kStaysOn, kGoesWhileOff, kComesBack };
    // The first test wins, so an index that fits both is kept on: 9 stays on though it divides by
    // 3. Of the 1200 parts 240 stay on, 320 go and 640 come back, and 960 are off at the same
    // time.
    const auto fate = [](int i) {
        return i % 5 == 4 ? kStaysOn : i % 3 == 0 ? kGoesWhileOff : kComesBack;
    };
    std::vector<SceneObject*> bodies;
    std::vector<SceneObject*> parts;
    for (int i = 0; i < kBodies; ++i) {
        SceneObject& body = engine.CreateObject("Body");
        body.transform().SetPosition({static_cast<float>(2 * i), 0, 0});
        SceneObject& part = engine.CreateObject("Part", &body.transform());
        part.AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        bodies.push_back(&body);
        parts.push_back(&part);
    }
    // The query brings all the parts into the world while they are on, so that switching them off
    // afterwards takes them out again.
    Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f);
    // Three separate passes, not one: all 960 must be off together before the first is destroyed
    // or switched back on, or the number off at one time would stay small.
    for (int i = 0; i < kBodies; ++i)
        if (fate(i) != kStaysOn) parts[i]->SetActive(false);
    for (int i = 0; i < kBodies; ++i)
        if (fate(i) == kGoesWhileOff) engine.DestroyImmediate(parts[i]);
    for (int i = 0; i < kBodies; ++i)
        if (fate(i) == kComesBack) parts[i]->SetActive(true);
    Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f);
    // A few step aside: the world follows what moved, not every collider.
    const int moved[] = {0, 1, 4, 448, 449, 450, kBodies - 1};
    // The indices cover all three fates: 0 and 450 are gone, 1 and 448 came back, and 4, 449 and
    // the last one stayed on.
    for (const int i : moved)
        bodies[i]->transform().SetPosition({static_cast<float>(2 * i), 0, 10});
    for (const int i : moved) {
        SCOPED_TRACE(i);
        const float x = static_cast<float>(2 * i);
        // Bodies stand 2 apart and their boxes reach 0.5 to either side, so a ray down at this x
        // can meet no box but this body's own.
        EXPECT_FALSE(Physics::Raycast({x, 5, 0}, Vector3::down(), 10.0f));
        EXPECT_EQ(Physics::Raycast({x, 5, 10}, Vector3::down(), 10.0f), fate(i) != kGoesWhileOff);
    }
}

// One object's colliders switched off and on over and over, between other objects coming
// and going in numbers (so the world sweeps what it keeps for switched-off colliders), taken
// to another body while off, or gone while off: a query finds exactly the colliders that are
// on, where their body now is, and nothing where it was.
TEST_F(QueriesTest, CollidersSwitchedOffAndOnAgainAndAgainAreFoundExactlyWhileOn) {
    enum Act {
        kBoxOff,
        kBoxOn,
        kSphereOff,
        kSphereOn,
        kPartOff,
        kPartOn,
        kFlickerBox,  // off and on many times, ending on
        kChurn,       // many others switched off, some destroyed, some back on
        kToOtherBody,
        kDestroyBox,
    };
    struct Case {
        const char* name;
        std::vector<Act> acts;
        bool boxFound;
        bool sphereFound;
    };
    // The acts run in order on a part that begins with both colliders on. The two flags are the
    // state after the last act: in "one off, its neighbour back" the box was not switched on
    // again, so just the sphere is found.
    const Case cases[] = {
        {"flickered", {kFlickerBox}, true, true},
        {"flickered between sweeps", {kFlickerBox, kChurn, kFlickerBox, kChurn}, true, true},
        {"off across a sweep", {kBoxOff, kChurn, kBoxOn}, true, true},
        {"one off, its neighbour back", {kBoxOff, kSphereOff, kChurn, kSphereOn}, false, true},
        {"object off across sweeps",
         {kPartOff, kChurn, kPartOn, kPartOff, kChurn, kPartOn},
         true,
         true},
        {"to another body while off", {kPartOff, kToOtherBody, kChurn, kPartOn}, true, true},
        {"moved, then both flicker",
         {kToOtherBody, kFlickerBox, kSphereOff, kSphereOn},
         true,
         true},
        {"box gone while off", {kBoxOff, kDestroyBox, kChurn, kSphereOff, kSphereOn}, false, true},
        {"box gone while on, sphere back",
         {kSphereOff, kDestroyBox, kChurn, kSphereOn},
         false,
         true},
        {"left off", {kFlickerBox, kPartOff, kChurn}, false, false},
    };
    std::vector<SceneObject*> others;
    // The others outlive the call and the case: 700 are made, 350 survive, the next call switches
    // off 1050 and leaves 525, and so on, so the number off at once is at least 700. They stand at
    // x -50 or less and z -50, away from the rays that are checked.
    const auto churn = [&] {
        // Enough switched off at once for the world to sweep its idle entries.
        for (int i = 0; i < 700; ++i) {
            SceneObject& o = engine.CreateObject("Other");
            o.transform().SetPosition({-50.0f - i, 0, -50});
            o.AddComponent<SphereCollider>()->SetRadius(0.5f);
            others.push_back(&o);
        }
        // Puts the new spheres into the world first. Switched off before any sync they might not
        // have been there to take out.
        Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f);
        for (SceneObject* o : others) o->SetActive(false);
        // The destroyed ones are the even indices, and the pointers to them stay in the list until
        // it is replaced below, so the loop after this one must touch odd indices alone.
        for (size_t i = 0; i < others.size(); i += 2) engine.DestroyImmediate(others[i]);
        std::vector<SceneObject*> kept;
        for (size_t i = 1; i < others.size(); i += 2) {
            others[i]->SetActive(true);
            kept.push_back(others[i]);
        }
        others = kept;
        Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& body = engine.CreateObject("Body");
        SceneObject& other = engine.CreateObject("OtherBody");
        other.transform().SetPosition({20, 0, 0});
        SceneObject& part = engine.CreateObject("Part", &body.transform());
        auto* box = part.AddComponent<BoxCollider>();
        box->SetSize({1, 1, 1});
        auto* sphere = part.AddComponent<SphereCollider>();
        sphere->SetRadius(0.5f);
        // Puts the sphere at y 1.5 to 2.5, above the box at -0.5 to 0.5, so a ray from y 5
        // downwards meets the sphere first and then the box.
        sphere->SetCenter({0, 2, 0});
        Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f);
        // Follows the part's parent through the acts, so that the check at the end looks where the
        // part should have gone.
        Transform* holder = &body.transform();
        for (const Act act : c.acts) {
            switch (act) {
                case kBoxOff:
                    box->SetEnabled(false);
                    break;
                case kBoxOn:
                    box->SetEnabled(true);
                    break;
                case kSphereOff:
                    sphere->SetEnabled(false);
                    break;
                case kSphereOn:
                    sphere->SetEnabled(true);
                    break;
                case kPartOff:
                    part.SetActive(false);
                    break;
                case kPartOn:
                    part.SetActive(true);
                    break;
                case kFlickerBox:
                    for (int i = 0; i < 300; ++i) {
                        box->SetEnabled(false);
                        // Of the 300 rounds 43 have a query while the box is off, so the world
                        // sees it leave and return; in the others it goes off and on again with no
                        // query between.
                        if (i % 7 == 0) Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f);
                        box->SetEnabled(true);
                    }
                    break;
                case kChurn:
                    churn();
                    break;
                case kToOtherBody:
                    // The local pose is kept, so the part jumps to the other body's place at x 20.
                    part.transform().SetParent(&other.transform(), false);
                    holder = &other.transform();
                    break;
                case kDestroyBox:
                    // The box pointer must not be used after this, so no case lists an act on the
                    // box later than kDestroyBox.
                    engine.Destroy(box);
                    Step();
                    break;
            }
        }
        // Both bodies step aside: the part must go with the one holding it.
        const Vector3 was = part.transform().position();
        body.transform().SetPosition({0, 0, 10});
        other.transform().SetPosition({20, 0, 10});
        // Read after both moves, while `was` was read before them: the part has to be found at the
        // one and be gone from the other.
        const Vector3 now = holder->position();
        std::vector<std::string> found;
        for (const RaycastHit& h :
             Physics::RaycastAll(now + Vector3(0, 5, 0), Vector3::down(), 10.0f))
            found.push_back(h.collider == static_cast<Collider*>(sphere) ? "sphere" : "box");
        // Filled in the order the ray meets them, since RaycastAll lists the nearest first: the
        // sphere's top is 2.5 from the start and the box's is 4.5.
        std::vector<std::string> expected;
        if (c.sphereFound) expected.push_back("sphere");
        if (c.boxFound) expected.push_back("box");
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(Physics::RaycastAll(was + Vector3(0, 5, 0), Vector3::down(), 10.0f).empty());
        // The part goes first, because it hangs under one of the two bodies and would go with it,
        // leaving this reference to a destroyed object.
        engine.DestroyImmediate(&part);
        engine.DestroyImmediate(&body);
        engine.DestroyImmediate(&other);
    }
}

// A controller's move syncs the world first: what moved since the last query or move blocks
// it where it now is.
TEST_F(QueriesTest, AControllerMeetsAWallItsParentMovedSinceTheLastMove) {
    AddBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    SceneObject& rig = engine.CreateObject("Rig");
    SceneObject& wall = engine.CreateObject("Wall", &rig.transform());
    wall.transform().SetLocalPosition({0, 1.5f, 0});
    wall.AddComponent<BoxCollider>()->SetSize({0.2f, 3, 6});
    rig.transform().SetPosition({10, 0, 0});
    SceneObject& walker = engine.CreateObject("Walker");
    auto* cc = walker.AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    cc->Move({0, -0.1f, 0});
    cc->Move({1, 0, 0});  // nothing in the way yet
    EXPECT_NEAR(walker.transform().position().x, 1.0f, 1e-3f);
    // No query runs after this, so the move itself has to notice that the wall's parent has moved.
    rig.transform().SetPosition({2.5f, 0, 0});  // the wall now stands 1.5 m ahead
    cc->Move({3, 0, 0});
    // The wall's near face is at 2.5 - 0.1 = 2.4, and the walker's centre must stay a radius short
    // of that, give or take 0.01. Unblocked, it would end at x 4.
    EXPECT_LT(walker.transform().position().x, 2.5f - 0.1f - cc->radius() + 0.01f);
    EXPECT_TRUE(Any(cc->collisionFlags() & CollisionFlags::Sides));
}

TEST_F(QueriesTest, OnlyCollidersInTheWorldAreHit) {
    BoxCollider& box = AddBox("Box", {0, 0, 5}, {2, 2, 2});
    const auto hits = [] { return Physics::Raycast({0, 0, 0}, Vector3::forward()); };
    EXPECT_TRUE(hits());
    box.SetEnabled(false);
    EXPECT_FALSE(hits());
    box.SetEnabled(true);
    EXPECT_TRUE(hits());
    box.gameObject().SetActive(false);
    // Switching off the object takes its collider out just as switching off the collider itself
    // does.
    EXPECT_FALSE(hits());
    box.gameObject().SetActive(true);
    RaycastHit kept;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), kept));
    engine.Destroy(&box.gameObject());
    // No frame has run since Destroy, so the box must stop being found at once.
    EXPECT_FALSE(hits());
    EXPECT_FALSE(kept.collider);  // a stored hit does not dangle
}

TEST_F(QueriesTest, ANonFinitePoseKeepsTheColliderWhereItWas) {
    BoxCollider& box = AddBox("Box", {0, 0, 5}, {2, 2, 2});
    // No query has run yet, so the pose that is kept is the one the collider had when it was made.
    box.transform().SetPosition({std::nanf(""), 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Box' has a non-finite pose"));
    // The first finite pose is taken up again: the near face is at 8 - 1 = 7.
    box.transform().SetPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
}

TEST_F(QueriesTest, ColliderWithoutAShapeJoinsOnceItHasOne) {
    SceneObject& o = engine.CreateObject("Sheet");
    o.transform().SetPosition({0, 0, 5});
    auto* mesh = o.AddComponent<MeshCollider>();
    const auto hits = [] { return Physics::Raycast({0, 0, 0}, Vector3::forward()); };
    EXPECT_FALSE(hits());  // no mesh yet
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
    EXPECT_TRUE(hits());
    // The quad lies in the xy plane, so a y scale of 0 leaves its triangles without area. The
    // collider drops out as it did before it had a mesh, and returns with the scale.
    o.transform().SetLocalScale({1, 0, 1});  // squashed to a line
    EXPECT_FALSE(hits());
    o.transform().SetLocalScale({1, 1, 1});
    EXPECT_TRUE(hits());
    // No query runs between these three changes, so the first sync to see them finds a good scale
    // on a disabled collider, and the good scale must not bring it back.
    o.transform().SetLocalScale({1, 0, 1});
    mesh->SetEnabled(false);
    o.transform().SetLocalScale({1, 1, 1});
    EXPECT_FALSE(hits());  // disabled while squashed: it stays out
    mesh->SetEnabled(true);
    EXPECT_TRUE(hits());
}

TEST_F(QueriesTest, ShapeChangesTakeEffectAtOnceAndBadValuesAreRefused) {
    BoxCollider& box = AddBox("Box", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    box.SetSize({2, 2, 6});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    // The box is centred at z 5 and is now 6 deep, so its near face is at 5 - 3 = 2.
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
    box.SetSize({2, -2, 2});
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "BoxCollider on 'Box': size must be finite and "
                             "not negative, got [2, -2, 2]"));
    // A refused value leaves the earlier one standing, both in the getter and in the shape that
    // rays meet.
    EXPECT_EQ(box.size(), Vector3(2, 2, 6));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);

    SceneObject& o = engine.CreateObject("Mesh");
    auto* mesh = o.AddComponent<MeshCollider>();
    // The message gives the place in the index list and then the value there: entry 2 holds 3,
    // while three vertices allow 0 to 2. The second call fails because two indices make no whole
    // triangle.
    EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "index 2 (3) is outside the 3 vertices"));
    EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1}));
    EXPECT_TRUE(mesh->vertices().empty());
}

TEST_F(QueriesTest, ClosestPointIsOnTheSurfaceOrThePointItselfInside) {
    BoxCollider& box = AddBox("Box", {10, 0, 0}, {2, 2, 2});
    SphereCollider& ball = AddSphere("Ball", {0, 0, 10}, 1.0f);
    MeshCollider& sheet = AddQuad("Sheet", {-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1});
    SceneObject& pill = engine.CreateObject("Pill");
    pill.transform().SetPosition({0, 0, -10});
    auto* capsule = pill.AddComponent<CapsuleCollider>();  // along y, ends at y = +-1
    struct Case {
        const Collider* collider;
        Vector3 from;
        Vector3 expected;
    };
    // Outside points are brought to the nearest part of the surface, so (13, 3, 0) beside the box
    // spanning x 9 to 11 and y -1 to 1 gives the edge point (11, 1, 0). Points inside the box and
    // the ball come back unchanged. The sheet answers from either side, and from beyond its border
    // with the border itself.
    const Case cases[] = {
        {&box, {14, 0, 0}, {11, 0, 0}},
        {&box, {13, 3, 0}, {11, 1, 0}},
        {&box, {10.5f, 0.2f, 0}, {10.5f, 0.2f, 0}},  // inside
        {&ball, {0, 5, 10}, {0, 1, 10}},
        {&ball, {0, 0.1f, 10}, {0, 0.1f, 10}},
        {&sheet, {0.3f, 4, 0.2f}, {0.3f, 0, 0.2f}},
        {&sheet, {0.3f, -4, 0.2f}, {0.3f, 0, 0.2f}},
        {&sheet, {5, 1, 0}, {1, 0, 0}},
        {capsule, {0, 5, -10}, {0, 1, -10}},
        {capsule, {3, 0, -10}, {0.5f, 0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collider->name());
        EXPECT_TRUE(Vector3::Approximately(c.collider->ClosestPoint(c.from), c.expected, 2e-3f))
            << c.from.x << " " << c.from.y << " " << c.from.z;
    }
}

TEST_F(QueriesTest, WalkableTrianglesAreWorldSpaceAndFaceOutwards) {
    BoxCollider& floor = AddBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor.SetWalkable(true);
    AddBox("Crate", {3, 0.5f, 3}, {1, 1, 1});  // not walkable
    BoxCollider& zone = AddBox("Zone", {0, 1, 0}, {2, 2, 2});
    zone.SetWalkable(true);
    zone.SetIsTrigger(true);  // triggers never count
    MeshCollider& ramp = AddQuad("Ramp", {20, 0, 0}, {20, 0, 4}, {24, 2, 4}, {24, 2, 0});
    ramp.SetWalkable(true);

    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    Physics::CollectWalkableTriangles(vertices, triangles);
    // A box gives 12 triangles and the quad 2, with three indices to each. The crate or the zone
    // would add 12 more if wrongly counted.
    ASSERT_EQ(triangles.size(), (12u + 2u) * 3u);
    int facingUp = 0;
    for (size_t i = 0; i < triangles.size(); i += 3) {
        const Vector3 a = vertices[triangles[i]];
        const Vector3 b = vertices[triangles[i + 1]];
        const Vector3 c = vertices[triangles[i + 2]];
        // The direction of this normal depends on the order of the three corners, so it tests the
        // winding as well as the positions.
        const Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        const Vector3 mid = (a + b + c) / 3.0f;
        // The floor spans x -5 to 5 and the ramp 20 to 24, so 10 tells their triangles apart.
        if (mid.x < 10) {
            // The floor is convex and centred at (0, -0.5, 0), so a normal points outwards when it
            // agrees with the line from that centre to the triangle's middle.
            EXPECT_GT(Vector3::Dot(n, mid - Vector3(0, -0.5f, 0)), 0.0f);  // out of the box
            if (n.y > 0.99f) {
                ++facingUp;
                EXPECT_NEAR(mid.y, 0.0f, 1e-4f);
            }
        } else {
            EXPECT_GE(mid.x, 20.0f);
        }
    }
    // The floor's top face is two triangles, both at y 0, which also shows the vertices are in
    // world space: in the box's own space the top is at 0.5.
    EXPECT_EQ(facingUp, 2);
}

TEST_F(QueriesTest, LayerCollisionMatrixIsSymmetricAndChecksItsLayers) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(15, 16));
    // Set with the layers one way round and read both ways, as the pair must not depend on its
    // order.
    Physics::IgnoreLayerCollision(16, 15);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(15, 16));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(16, 15));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(15, 17));
    Physics::IgnoreLayerCollision(15, 16, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(16, 15));
    // 32 is one past the last layer. The call is refused with a logged error, and asking about a
    // layer out of range answers false.
    Physics::IgnoreLayerCollision(3, 32);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "layers 3 and 32 are not both in 0..31"));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(-1, 3));
}

}  // namespace
}  // namespace engine::testing
