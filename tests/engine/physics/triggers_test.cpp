#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes "Self+Other" for an enter and "Self-Other" for an exit into a shared journal.
class Listener : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::function<void(Collider&)> onEnter;

    void OnTriggerEnter(Collider& other) override {
        journal->push_back(name() + "+" + other.name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        journal->push_back(name() + "-" + other.name());
    }
};

class TriggerTest : public PhysicsTest {
protected:
    // A 2 m trigger cube at the origin, and a ball outside it.
    TriggerTest()
        : zone(AddBox("Zone", Vector3::zero(), {2, 2, 2})),
          ball(AddSphere("Ball", {5, 0, 0}, 0.25f)) {
        zone.SetIsTrigger(true);
        Listen(zone);
        Listen(ball);
    }
    Listener& Listen(Collider& c) {
        auto* l = c.gameObject().AddComponent<Listener>();
        l->journal = &journal;
        return *l;
    }
    std::vector<std::string> Take() {
        Step();
        return std::exchange(journal, {});
    }

public:  // the case tables below reach them through a reference
    BoxCollider& zone;
    SphereCollider& ball;
    std::vector<std::string> journal;
};

TEST_F(TriggerTest, EnterAndExitReachBothObjectsOncePerPair) {
    EXPECT_THAT(Take(), IsEmpty());
    ball.transform().SetPosition({0.5f, 0, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone+Ball", "Ball+Zone"));
    ball.transform().SetPosition({-0.5f, 0, 0});  // still inside
    EXPECT_THAT(Take(), IsEmpty());
    ball.transform().SetPosition({5, 0, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone-Ball", "Ball-Zone"));
}

TEST_F(TriggerTest, ReportsOnlyAtAPhysicsStep) {
    ball.transform().SetPosition({0.5f, 0, 0});
    engine.Frame(kStep / 2);  // a frame with no physics step
    EXPECT_THAT(journal, IsEmpty());
    engine.Frame(kStep / 2);
    EXPECT_THAT(journal, ElementsAre("Zone+Ball", "Ball+Zone"));
}

TEST_F(TriggerTest, ColliderMadeInsideATriggerEntersAtTheNextStep) {
    Take();
    SphereCollider& late = AddSphere("Late", {0, 0.5f, 0}, 0.25f);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_THAT(Take(), ElementsAre("Zone+Late"));
    (void)late;
}

TEST_F(TriggerTest, HowAColliderLeavesDecidesWhetherItReportsAnExit) {
    using Action = std::function<void(TriggerTest&)>;
    const std::vector<std::string> exits = {"Zone-Ball", "Ball-Zone"};
    struct Case {
        const char* name;
        Action leave;
        std::vector<std::string> reported;  // at the step after leaving
        Action comeBack;                    // after which the pair enters again
    };
    const std::vector<Case> cases = {
        {"moved out",
         [](TriggerTest& t) {
             t.ball.transform().SetPosition({5, 0, 0});
         },
         exits,
         [](TriggerTest& t) {
             t.ball.transform().SetPosition({0.5f, 0, 0});
         }},
        {"collider disabled",
         [](TriggerTest& t) { t.ball.SetEnabled(false); },
         {},
         [](TriggerTest& t) { t.ball.SetEnabled(true); }},
        {"object deactivated",
         [](TriggerTest& t) { t.ball.gameObject().SetActive(false); },
         {},
         [](TriggerTest& t) { t.ball.gameObject().SetActive(true); }},
        {"trigger disabled",
         [](TriggerTest& t) { t.zone.SetEnabled(false); },
         {},
         [](TriggerTest& t) { t.zone.SetEnabled(true); }},
        {"trigger's object deactivated",
         [](TriggerTest& t) { t.zone.gameObject().SetActive(false); },
         {},
         [](TriggerTest& t) { t.zone.gameObject().SetActive(true); }},
        {"layers made to ignore each other",
         [](TriggerTest& t) {
             t.ball.gameObject().SetLayer(5);
             Physics::IgnoreLayerCollision(0, 5);
         },
         exits, [](TriggerTest&) { Physics::IgnoreLayerCollision(0, 5, false); }},
        {"no longer a trigger", [](TriggerTest& t) { t.zone.SetIsTrigger(false); }, exits,
         [](TriggerTest& t) { t.zone.SetIsTrigger(true); }},
        // Off and on again between two steps: the trigger reports what is inside anew.
        {"trigger toggled between steps",
         [](TriggerTest& t) {
             t.zone.SetEnabled(false);
             t.zone.SetEnabled(true);
         },
         {"Zone+Ball", "Ball+Zone"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball.transform().SetPosition({0.5f, 0, 0});
        Take();
        c.leave(*this);
        EXPECT_EQ(Take(), c.reported);
        if (c.comeBack) {
            c.comeBack(*this);
            EXPECT_THAT(Take(), ElementsAre("Zone+Ball", "Ball+Zone"));
        }
        ball.transform().SetPosition({5, 0, 0});
        Take();
    }
}

TEST_F(TriggerTest, DestroyedColliderLeavesSilently) {
    ball.transform().SetPosition({0.5f, 0, 0});
    Take();
    engine.Destroy(&ball.gameObject());
    EXPECT_THAT(Take(), IsEmpty());
    AddSphere("Other", {0, 0.5f, 0}, 0.25f);
    EXPECT_THAT(Take(), ElementsAre("Zone+Other"));
}

TEST_F(TriggerTest, TwoTriggersMeetAsOnePair) {
    ball.SetIsTrigger(true);
    ball.transform().SetPosition({0.5f, 0, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone+Ball", "Ball+Zone"));
}

TEST_F(TriggerTest, ExitsComeFirstThenEntersEachInInstanceIdOrder) {
    // Made in this order, so ids rise from Zone through B3.
    BoxCollider& second = AddBox("Zone2", {10, 0, 0}, {2, 2, 2});
    second.SetIsTrigger(true);
    Listen(second);
    SphereCollider& b1 = AddSphere("B1", {50, 0, 0}, 0.25f);
    SphereCollider& b2 = AddSphere("B2", {0.5f, 0, 0}, 0.25f);
    Take();
    // In one step: Ball and B1 come into Zone2, B2 moves from Zone to Zone2.
    b1.transform().SetPosition({10, 0.5f, 0});
    b2.transform().SetPosition({10, -0.5f, 0});
    ball.transform().SetPosition({10.5f, 0, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone-B2", "Ball+Zone2", "Zone2+Ball", "Zone2+B1", "Zone2+B2"));
}

TEST_F(TriggerTest, ControllerCapsuleTriggersLikeAnyCollider) {
    SceneObject& hero = engine.CreateObject("Hero");
    hero.transform().SetPosition({0, -1, 6});
    hero.AddComponent<CharacterController>()->SetCenter({0, 1, 0});
    Take();
    hero.transform().SetPosition({0, -1, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone+Hero"));
}

TEST_F(TriggerTest, CollidersOnTheTriggersOwnObjectDoNotPair) {
    zone.gameObject().AddComponent<SphereCollider>();
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(TriggerTest, ChildFollowingItsMovingParentEnters) {
    SceneObject& arm = engine.CreateObject("Arm");
    arm.transform().SetPosition({8, 0, 0});
    SceneObject& hand = engine.CreateObject("Hand", &arm.transform());
    hand.transform().SetLocalPosition({1, 0, 0});
    hand.AddComponent<SphereCollider>()->SetRadius(0.2f);
    Take();
    arm.transform().SetPosition({-1, 0, 0});  // only the parent moves
    EXPECT_THAT(Take(), ElementsAre("Zone+Hand"));
}

TEST_F(TriggerTest, ConvexWedgeTriggerFromEightPoints) {
    SceneObject& rig = engine.CreateObject("Rig");
    rig.transform().SetPosition({0, 0, 20});
    auto* wedge = rig.AddComponent<MeshCollider>();
    wedge->SetConvex(true);
    ASSERT_TRUE(wedge->SetMesh({{-0.5f, -0.5f, 0},
                                {0.5f, -0.5f, 0},
                                {-0.5f, 0.5f, 0},
                                {0.5f, 0.5f, 0},
                                {-4, -2, 10},
                                {4, -2, 10},
                                {-4, 2, 10},
                                {4, 2, 10}}));
    wedge->SetIsTrigger(true);
    Listen(*wedge);
    Take();
    ball.transform().SetPosition({3, 0, 29});  // inside the wide end
    EXPECT_THAT(Take(), ElementsAre("Ball+Rig", "Rig+Ball"));
    ball.transform().SetPosition({3, 0, 21});  // beside the narrow end: outside
    EXPECT_THAT(Take(), ElementsAre("Ball-Rig", "Rig-Ball"));
}

// A convex mesh meets by its faces as its object's scale stretches them, the scale it has at
// each step.
TEST_F(TriggerTest, ConvexMeshTriggerMeetsByItsScaledFaces) {
    SceneObject& slab = engine.CreateObject("Slab");
    slab.transform().SetPosition({0, 0, -20});
    auto* mesh = slab.AddComponent<MeshCollider>();
    mesh->SetConvex(true);
    ASSERT_TRUE(mesh->SetMesh({{-0.5f, -0.5f, -0.5f},
                               {0.5f, -0.5f, -0.5f},
                               {0.5f, 0.5f, -0.5f},
                               {-0.5f, 0.5f, -0.5f},
                               {-0.5f, -0.5f, 0.5f},
                               {0.5f, -0.5f, 0.5f},
                               {0.5f, 0.5f, 0.5f},
                               {-0.5f, 0.5f, 0.5f}}));
    mesh->SetIsTrigger(true);
    struct Case {
        Vector3 scale;
        Vector3 ball;  // from the slab's centre; the ball's radius is 0.25
        bool meets;
    };
    const Case cases[] = {
        {{4, 1, 1}, {2.2f, 0, 0}, true},       // 0.2 from the stretched end
        {{4, 1, 1}, {2.3f, 0, 0}, false},      // 0.3 from it
        {{2, 1, 1}, {2.2f, 0, 0}, false},      // the same spot once the slab shrinks
        {{2, 1, 1}, {1.15f, 0.65f, 0}, true},  // by an edge, 0.21 from it
        {{2, 1, 1}, {1.2f, 0.7f, 0}, false},   // by the edge, 0.28 from it
        {{2, 3, 1}, {1.2f, 0.7f, 0}, true},    // the edge moved up past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale x " << c.scale.x << " y " << c.scale.y
                                          << ", ball " << c.ball.x << " " << c.ball.y);
        ball.transform().SetPosition({5, 0, 0});
        Take();
        slab.transform().SetLocalScale(c.scale);
        ball.transform().SetPosition(slab.transform().position() + c.ball);
        const std::vector<std::string> met = Take();
        EXPECT_EQ(std::count(met.begin(), met.end(), "Ball+Slab"), c.meets ? 1 : 0);
    }
}

TEST_F(TriggerTest, ColliderDisabledByAHandlerGetsNoMoreReports) {
    // The zone's handler switches the ball off on contact, before the ball hears of it;
    // a weapon's hit box that disarms itself on its first impact relies on this.
    zone.gameObject().GetComponent<Listener>()->onEnter = [](Collider& other) {
        other.SetEnabled(false);
    };
    ball.transform().SetPosition({0.5f, 0, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone+Ball"));
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(TriggerTest, OnlyEnabledComponentsHear) {
    Listener& quiet = Listen(ball);
    quiet.SetEnabled(false);
    ball.transform().SetPosition({0.5f, 0, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone+Ball", "Ball+Zone"));
}

// Spheres all round a tilted volume, checked against the box geometry worked out apart: the
// ones the volume holds whole, the ones across a face or an edge, and the ones in the corners
// of its world-aligned bounds that stay outside it.
TEST_F(TriggerTest, TiltedVolumeMeetsExactlyTheSpheresThatReachIt) {
    const Vector3 center(0, 0, 40);
    const Vector3 half(3, 2, 4);
    BoxCollider& volume = AddBox("Volume", center, half * 2.0f, Quaternion::Euler({30, 40, 10}));
    volume.SetIsTrigger(true);
    Listen(volume);
    constexpr float kRadius = 0.3f;
    const std::vector<Vector3> spots = {
        {0, 0, 0},
        {2, 1, 3},
        {2.6f, 1.6f, 3.6f},
        {-2.6f, -1.6f, -3.6f},
        {3.1f, 0, 0},
        {0, -2.2f, 0},
        {0, 0, 4.25f},
        {3.5f, 0, 0},
        {0, 2.4f, 0},
        {3.15f, 2.15f, 0},
        {3.25f, 2.25f, 4.25f},
        {-3.22f, -2.22f, 4.22f},
        {2.9f, -1.9f, -3.9f},
        {0, 0, -4.35f},
    };
    std::vector<std::string> expected;
    for (size_t i = 0; i < spots.size(); ++i) {
        const std::string name = "Probe" + std::to_string(i);
        SphereCollider& probe =
            AddSphere(name, volume.transform().TransformPoint(spots[i]), kRadius);
        // Independently: the sphere's centre against the box in the box's own frame.
        const Vector3 local =
            volume.transform().InverseTransformPoint(probe.transform().position());
        const Vector3 outside(std::max(std::abs(local.x) - half.x, 0.0f),
                              std::max(std::abs(local.y) - half.y, 0.0f),
                              std::max(std::abs(local.z) - half.z, 0.0f));
        if (outside.magnitude() <= kRadius) expected.push_back("Volume+" + name);
    }
    ASSERT_GT(expected.size(), 3u);
    ASSERT_LT(expected.size(), spots.size() - 3);
    Step();
    std::vector<std::string> met;
    for (const std::string& line : journal)
        if (line.starts_with("Volume+")) met.push_back(line);
    std::sort(met.begin(), met.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(met, expected);
}

// The small one of a pair inside a large box: a trigger inside a solid hall, and a trigger
// inside a larger trigger, each pair once; one just outside the hall meets nothing.
TEST_F(TriggerTest, ColliderInsideALargeBoxPairsWithIt) {
    BoxCollider& hall = AddBox("Hall", {0, 0, -40}, {10, 6, 10}, Quaternion::Euler({0, 25, 0}));
    BoxCollider& mote = AddBox("Mote", {1, 1, -41}, {0.5f, 0.5f, 0.5f});
    mote.SetIsTrigger(true);
    BoxCollider& room = AddBox("Room", {0, 0, 60}, {4, 4, 4}, Quaternion::Euler({10, 0, 20}));
    room.SetIsTrigger(true);
    BoxCollider& cell = AddBox("Cell", {0.3f, 0, 60}, {1, 1, 1}, Quaternion::Euler({0, 45, 0}));
    cell.SetIsTrigger(true);
    // Beyond the hall's tilted corner yet inside its world-aligned bounds.
    const Vector3 corner = hall.transform().TransformPoint({5.4f, 0, 2.5f});
    BoxCollider& stray = AddBox("Stray", corner, {0.3f, 0.3f, 0.3f});
    stray.SetIsTrigger(true);
    for (Collider* c : std::vector<Collider*>{&hall, &mote, &room, &cell, &stray}) Listen(*c);
    EXPECT_THAT(Take(), ElementsAre("Hall+Mote", "Mote+Hall", "Room+Cell", "Cell+Room"));
}

// Steps that change nothing between changes: the pairs that stay report nothing however the
// others come and go, whether a collider leaves silently, moves out or comes in.
TEST_F(TriggerTest, PairsThatStayAreNotReportedAgainAfterQuietSteps) {
    std::vector<SphereCollider*> inside;
    for (int i = 0; i < 4; ++i) {
        inside.push_back(&AddSphere("B" + std::to_string(i), {-0.6f + 0.4f * i, 0, 0}, 0.25f));
        Listen(*inside.back());
    }
    EXPECT_EQ(Take().size(), 8u);
    EXPECT_THAT(Take(), IsEmpty());
    inside[0]->SetEnabled(false);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_THAT(Take(), IsEmpty());
    inside[1]->gameObject().SetActive(false);
    EXPECT_THAT(Take(), IsEmpty());
    inside[2]->transform().SetPosition({5, 5, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone-B2", "B2-Zone"));
    EXPECT_THAT(Take(), IsEmpty());
    ball.transform().SetPosition({0.5f, 0.5f, 0});
    EXPECT_THAT(Take(), ElementsAre("Zone+Ball", "Ball+Zone"));
    engine.Destroy(&inside[3]->gameObject());
    EXPECT_THAT(Take(), IsEmpty());
    inside[0]->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("Zone+B0", "B0+Zone"));
    EXPECT_THAT(Take(), IsEmpty());
}

// Several colliders leave between two steps, on either side of their pairs (the zone, made
// first, is the low side of each of its pairs): the step counts only what is there then,
// each pair once, and nothing that left reports.
TEST_F(TriggerTest, CollidersLeavingTogetherBetweenStepsLeaveSilently) {
    std::vector<SphereCollider*> inside;
    for (int i = 0; i < 4; ++i) {
        inside.push_back(&AddSphere("B" + std::to_string(i), {-0.6f + 0.4f * i, 0, 0}, 0.25f));
        Listen(*inside.back());
    }
    EXPECT_EQ(Take().size(), 8u);
    inside[0]->SetEnabled(false);
    engine.Destroy(&inside[1]->gameObject());
    Listen(AddSphere("Late", {-0.2f, 0.4f, 0}, 0.25f));
    EXPECT_THAT(Take(), ElementsAre("Zone+Late", "Late+Zone"));
    // The trigger off and on again with a sphere gone meanwhile: it meets anew what is left.
    zone.SetEnabled(false);
    inside[2]->SetEnabled(false);
    zone.SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("Zone+B3", "B3+Zone", "Zone+Late", "Late+Zone"));
    inside[0]->SetEnabled(true);
    inside[2]->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("Zone+B0", "B0+Zone", "Zone+B2", "B2+Zone"));
    EXPECT_THAT(Take(), IsEmpty());
}

// Spheres hopping among a grid of trigger boxes, one of them switched off or on again each
// step: every step's reports are exactly those worked out here from the spheres' places,
// exits first, each list in id order (boxes were made first, so a box is a pair's low side).
// Each row leaves its objects behind, so the trees grow from row to row: small enough to be
// met leaf by leaf, too many leaf pairs for that, a tree too large on its own.
TEST_F(TriggerTest, SpheresHoppingAmongVolumesReportWhatTheirPlacesSay) {
    struct Case {
        const char* name;
        int boxesPerSide;
        int spheres;
        // Upright capsules instead of spheres: what a body's shape reads is read afresh each
        // step, however many pairs it is in.
        bool capsules = false;
    };
    const Case cases[] = {{"few", 2, 12},
                          {"crowd", 4, 60},
                          {"many leaf pairs", 10, 200},
                          {"large tree", 3, 300},
                          {"capsules", 4, 60, true},
                          {"capsules in a large tree", 3, 300, true}};
    constexpr float kRadius = 0.3f;
    // Half the capsules' segment: a multiple of the grid step, so they never nearly touch either.
    constexpr float kHalfSegment = 0.2f;
    for (size_t row = 0; row < std::size(cases); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(row) + ".";
        const Vector3 origin(0, 0, 100.0f * static_cast<float>(row + 1));
        const int n = c.boxesPerSide;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                BoxCollider& box = AddBox("V" + tag + std::to_string(i * n + j),
                                          origin + Vector3(4.0f * i, 0, 4.0f * j), {2, 2, 2});
                box.SetIsTrigger(true);
                Listen(box);
            }
        // Places on a 0.1 m grid shifted by 0.05 m: never within 4 mm of touching a box.
        std::mt19937 rng(static_cast<unsigned>(row) + 11);
        std::uniform_int_distribution<int> across(0, 40 * n - 1);
        std::uniform_int_distribution<int> up(0, 31);
        struct Spot {
            int x, y, z;
            Vector3 at() const {
                return {-1.95f + 0.1f * static_cast<float>(x),
                        -1.55f + 0.1f * static_cast<float>(y),
                        -1.95f + 0.1f * static_cast<float>(z)};
            }
        };
        const auto draw = [&] { return Spot{across(rng), up(rng), across(rng)}; };
        std::vector<Collider*> spheres;
        std::vector<Spot> spots;
        for (int s = 0; s < c.spheres; ++s) {
            spots.push_back(draw());
            const std::string name = "S" + tag + std::to_string(s);
            if (c.capsules) {
                SceneObject& o = engine.CreateObject(name);
                o.transform().SetPosition(origin + spots.back().at());
                auto* capsule = o.AddComponent<CapsuleCollider>();
                capsule->SetRadius(kRadius);
                capsule->SetHeight(2 * (kHalfSegment + kRadius));
                spheres.push_back(capsule);
            } else {
                spheres.push_back(&AddSphere(name, origin + spots.back().at(), kRadius));
            }
            Listen(*spheres.back());
        }
        // An upright segment reaches up and down by its half length: the box's slab is that
        // much taller for its centre.
        const double slabs[3] = {1.0, 1.0 + (c.capsules ? kHalfSegment : 0.0), 1.0};
        const auto overlaps = [&](int box, const Spot& spot) {
            const double local[3] = {-1.95 + 0.1 * spot.x - 4.0 * (box / n), -1.55 + 0.1 * spot.y,
                                     -1.95 + 0.1 * spot.z - 4.0 * (box % n)};
            double d2 = 0;
            for (int i = 0; i < 3; ++i)
                d2 += std::pow(std::max(std::abs(local[i]) - slabs[i], 0.0), 2);
            return d2 <= kRadius * kRadius;
        };
        std::set<std::pair<int, int>> inside;  // box, sphere
        size_t reports = 0;
        std::uniform_int_distribution<int> anyone(0, c.spheres - 1);
        for (int step = 0; step < 12; ++step) {
            if (step > 0) {
                for (size_t s = 0; s < spheres.size(); ++s)
                    if (rng() % 2) {
                        spots[s] = draw();
                        spheres[s]->transform().SetPosition(origin + spots[s].at());
                    }
                const int toggled = anyone(rng);
                Collider& t = *spheres[static_cast<size_t>(toggled)];
                t.SetEnabled(!t.enabled());
                // Switched off, its pairs end without a report.
                if (!t.enabled())
                    std::erase_if(inside, [&](const auto& p) { return p.second == toggled; });
            }
            std::set<std::pair<int, int>> now;
            for (int b = 0; b < n * n; ++b)
                for (int s = 0; s < c.spheres; ++s)
                    if (spheres[static_cast<size_t>(s)]->enabled() &&
                        overlaps(b, spots[static_cast<size_t>(s)]))
                        now.insert({b, s});
            std::vector<std::string> expected;
            const auto report = [&](const std::set<std::pair<int, int>>& from,
                                    const std::set<std::pair<int, int>>& without, char sign) {
                for (const auto& [b, s] : from) {
                    if (without.count({b, s})) continue;
                    const std::string box = "V" + tag + std::to_string(b);
                    const std::string sphere = "S" + tag + std::to_string(s);
                    expected.push_back(box + sign + sphere);
                    expected.push_back(sphere + sign + box);
                }
            };
            report(inside, now, '-');
            report(now, inside, '+');
            ASSERT_EQ(Take(), expected) << "step " << step;
            reports += expected.size();
            inside = std::move(now);
        }
        // Enough coming and going for the row to tell something.
        EXPECT_GT(reports, 2u * static_cast<size_t>(c.spheres));
    }
}

// Volumes among a level of still spheres too many to meet leaf by leaf, some volumes moving a
// little each step and one standing still, while the level changes now and then between
// quiet steps: every step's reports are exactly those worked out here from the places.
TEST_F(TriggerTest, VolumesAmongAStillLevelReportWhatTheLevelIsNow) {
    const Vector3 origin(0, 0, -300);
    constexpr float kRadius = 0.3f;
    // Places in tenths of a metre. A sphere sits 5 cm off the grid, so it never nearly
    // touches a volume, whose centre is on it.
    struct Spot {
        int x, y, z;
    };
    const auto sphereAt = [&](const Spot& s) {
        return origin + Vector3(0.1f * static_cast<float>(s.x) + 0.05f,
                                0.1f * static_cast<float>(s.y) + 0.05f,
                                0.1f * static_cast<float>(s.z) + 0.05f);
    };
    const auto volumeAt = [&](const Spot& v) {
        return origin + Vector3(0.1f * static_cast<float>(v.x), 0.1f * static_cast<float>(v.y),
                                0.1f * static_cast<float>(v.z));
    };
    std::vector<Spot> volumeSpots = {{0, 0, 0}, {40, 0, 0}, {80, 0, 0}, {120, 0, 0}};
    std::vector<BoxCollider*> volumes;
    for (size_t v = 0; v < volumeSpots.size(); ++v) {
        volumes.push_back(&AddBox("V" + std::to_string(v), volumeAt(volumeSpots[v]), {2, 2, 2}));
        volumes.back()->SetIsTrigger(true);
        Listen(*volumes.back());
    }
    // The level: spheres by name, with their places; a destroyed one leaves its entry null.
    std::vector<SphereCollider*> spheres;
    std::vector<Spot> spots;
    const auto make = [&](const Spot& at) {
        spots.push_back(at);
        spheres.push_back(&AddSphere("S" + std::to_string(spheres.size()), sphereAt(at), kRadius));
        Listen(*spheres.back());
        return spheres.size() - 1;
    };
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> along(-20, 199), up(-15, 14), across(-20, 19);
    for (int i = 0; i < 300; ++i) make({along(rng), up(rng), across(rng)});
    // Just outside the standing volume's face, and far from everything.
    const size_t edge = make({13, 0, 0});
    const size_t far = make({600, 0, 0});
    std::set<std::pair<size_t, size_t>> inside;  // volume, sphere
    const auto forget = [&](size_t sphere) {
        std::erase_if(inside, [&](const auto& p) { return p.second == sphere; });
    };
    size_t made = 0;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Between quiet steps, so that each change meets what a quiet step kept.
    const Change changes[] = {
        // A still collider's bounds are its shape's: the first nudge pads them, and the second
        // comes back in within them, so only its shape's pose tells.
        {"nudged out of its bounds, still outside the standing volume",
         [&] {
             spots[edge].x += 1;
             spheres[edge]->transform().SetPosition(sphereAt(spots[edge]));
         }},
        {"nudged back within its bounds, into the standing volume",
         [&] {
             spots[edge].x -= 2;
             spheres[edge]->transform().SetPosition(sphereAt(spots[edge]));
         }},
        {"jumped into the standing volume",
         [&] {
             spots[far] = {2, 1, -3};
             spheres[far]->transform().SetPosition(sphereAt(spots[far]));
         }},
        {"taken away",
         [&] {
             engine.Destroy(&spheres[far]->gameObject());
             spheres[far] = nullptr;
             forget(far);
         }},
        {"made inside the standing volume",
         [&] {
             made = make({-3, -2, 4});
         }},
        {"one taken away and one made",
         [&] {
             engine.Destroy(&spheres[made]->gameObject());
             spheres[made] = nullptr;
             forget(made);
             made = make({5, 3, -1});
         }},
        {"switched off",
         [&] {
             spheres[made]->SetEnabled(false);
             forget(made);
         }},
        {"switched on again", [&] { spheres[made]->SetEnabled(true); }},
        {"jumped out of the standing volume",
         [&] {
             spots[edge] = {-600, 0, 0};
             spheres[edge]->transform().SetPosition(sphereAt(spots[edge]));
         }},
    };
    const auto overlaps = [&](const Spot& v, const Spot& s) {
        const double local[3] = {0.1 * (s.x - v.x) + 0.05, 0.1 * (s.y - v.y) + 0.05,
                                 0.1 * (s.z - v.z) + 0.05};
        double d2 = 0;
        for (const double x : local) d2 += std::pow(std::max(std::abs(x) - 1.0, 0.0), 2);
        return d2 <= kRadius * kRadius;
    };
    size_t reports = 0;
    for (int step = 0; step < 3 * static_cast<int>(std::size(changes)) + 2; ++step) {
        const Change* change = step % 3 == 2 ? &changes[step / 3] : nullptr;
        SCOPED_TRACE(change ? change->what : "quiet");
        if (change) change->apply();
        // The moving ones creep on, now and then a step apart, their bounds now kept and
        // now moved; the first stands.
        for (size_t v = 1; v < volumes.size(); ++v) {
            if ((step + static_cast<int>(v)) % 4 == 0) continue;
            volumeSpots[v].x += 1;
            volumes[v]->transform().SetPosition(volumeAt(volumeSpots[v]));
        }
        std::set<std::pair<size_t, size_t>> now;
        for (size_t v = 0; v < volumes.size(); ++v)
            for (size_t s = 0; s < spheres.size(); ++s)
                if (spheres[s] && spheres[s]->enabled() && overlaps(volumeSpots[v], spots[s]))
                    now.insert({v, s});
        std::vector<std::string> expected;
        const auto report = [&](const std::set<std::pair<size_t, size_t>>& from,
                                const std::set<std::pair<size_t, size_t>>& without, char sign) {
            for (const auto& [v, s] : from) {
                if (without.count({v, s})) continue;
                expected.push_back("V" + std::to_string(v) + sign + "S" + std::to_string(s));
                expected.push_back("S" + std::to_string(s) + sign + "V" + std::to_string(v));
            }
        };
        report(inside, now, '-');
        report(now, inside, '+');
        ASSERT_EQ(Take(), expected) << "step " << step;
        reports += expected.size();
        inside = std::move(now);
    }
    EXPECT_GT(reports, 60u);
}

// Large turned volumes round a crowd of capsules and spheres with a few boxes among them: most
// steps each large volume holds the whole crowd, until a member wanders out past a volume's
// turned corner, still within its world-aligned bounds, or a box stands there. A sphere on a
// volume's own object never pairs with it. Every step's reports are those worked out here from
// the places, exits first, each list in id order (colliders are made in the order listed).
TEST_F(TriggerTest, VolumesRoundACrowdReportWhatTheCrowdsPlacesSay) {
    const Vector3 origin(0, 0, 200);
    struct VolumeRow {
        Vector3 at, size, euler;
    };
    const VolumeRow volumeRows[] = {
        {{0, 0, 0}, {12, 6, 12}, {0, 45, 0}},
        {{0.5f, 0, -0.5f}, {11, 7, 13}, {8, 20, -6}},
        {{-0.5f, 0.2f, 0}, {10, 5, 10}, {0, 0, 0}},
        {{1.5f, 0, 1.5f}, {1.5f, 2, 1.5f}, {0, 30, 0}},  // never holds the crowd
    };
    // Everything that may pair, in the order made, which is the order of their ids.
    enum class Kind { Volume, Capsule, Sphere, Box };
    struct Member {
        Collider* collider;
        Kind kind;
        Vector3 at;  // for the crowd
    };
    std::vector<Member> all;
    std::vector<BoxCollider*> volumes;
    for (size_t v = 0; v < std::size(volumeRows); ++v) {
        const VolumeRow& row = volumeRows[v];
        BoxCollider& box = AddBox("V" + std::to_string(v), origin + row.at, row.size,
                                  Quaternion::Euler(row.euler));
        box.SetIsTrigger(true);
        box.gameObject().SetLayer(8);
        Listen(box);
        volumes.push_back(&box);
        all.push_back({&box, Kind::Volume, {}});
    }
    // On the first volume's own object, so it shares its name too.
    auto* own = volumes[0]->gameObject().AddComponent<SphereCollider>();
    own->SetRadius(0.4f);
    all.push_back({own, Kind::Sphere, volumeRows[0].at});
    const size_t ownIndex = all.size() - 1;
    constexpr float kCapsuleRadius = 0.3f, kHalfSegment = 0.6f, kSphereRadius = 0.25f;
    constexpr float kHalfBox = 0.25f;
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> odds(0, 5);
    // A member's distance from volume v's box beyond its reach (below zero: it overlaps),
    // from points along its segment in the volume's frame, in double; for a box member only
    // whether it is surely in or surely out.
    const auto apart = [&](size_t v, Kind kind, const Vector3& at) {
        const Vector3 half = volumeRows[v].size * 0.5f;
        const Transform& frame = volumes[v]->transform();
        const auto outside = [&](const Vector3& world) {
            const Vector3 local = frame.InverseTransformPoint(world);
            double d2 = 0;
            const double x[3] = {local.x, local.y, local.z}, h[3] = {half.x, half.y, half.z};
            for (int i = 0; i < 3; ++i) d2 += std::pow(std::max(std::abs(x[i]) - h[i], 0.0), 2);
            return std::sqrt(d2);
        };
        if (kind == Kind::Box) {
            double worst = -1e9;
            for (int c = 0; c < 8; ++c) {
                const Vector3 corner =
                    at + Vector3(c & 1 ? kHalfBox : -kHalfBox, c & 2 ? kHalfBox : -kHalfBox,
                                 c & 4 ? kHalfBox : -kHalfBox);
                const Vector3 local = frame.InverseTransformPoint(corner);
                const double x[3] = {local.x, local.y, local.z}, h[3] = {half.x, half.y, half.z};
                for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(x[i]) - h[i]);
            }
            if (worst < 0) return worst;  // every corner inside by that much
            // Out when even the ball round it is clear of the box.
            return outside(at) - std::sqrt(3.0) * kHalfBox;
        }
        const float reach = kind == Kind::Capsule ? kCapsuleRadius : kSphereRadius;
        const float halfSegment = kind == Kind::Capsule ? kHalfSegment : 0.0f;
        double nearest = 1e9;
        for (int k = 0; k <= 64; ++k)
            nearest = std::min(nearest, outside(at + Vector3(0, halfSegment * (k / 32.0f - 1), 0)));
        return nearest - reach;
    };
    // Mostly in the middle, now and then out past a corner of the first volume.
    const Vector3 strays[] = {{7, 0, 7}, {-7, 0.5f, 7}, {7, -0.5f, -7}, {-7, 0, -7}};
    const auto draw = [&](Kind kind) {
        for (;;) {
            const Vector3 at = odds(rng) == 0 ? strays[rng() % std::size(strays)] +
                                                    Vector3(unit(rng), unit(rng), unit(rng)) * 0.3f
                                              : Vector3(3 * unit(rng), unit(rng), 3 * unit(rng));
            bool clear = true;
            for (size_t v = 0; v < volumes.size(); ++v)
                clear = clear && std::abs(apart(v, kind, origin + at)) > 0.05;
            if (clear) return at;
        }
    };
    for (int m = 0; m < 24; ++m) {
        const Kind kind = m % 8 == 7 ? Kind::Box : m % 3 == 2 ? Kind::Sphere : Kind::Capsule;
        const Vector3 at = draw(kind);
        const std::string name = "M" + std::to_string(m);
        Collider* c = nullptr;
        if (kind == Kind::Box) {
            c = &AddBox(name, origin + at, {2 * kHalfBox, 2 * kHalfBox, 2 * kHalfBox});
        } else if (kind == Kind::Sphere) {
            c = &AddSphere(name, origin + at, kSphereRadius);
        } else {
            SceneObject& o = engine.CreateObject(name);
            o.transform().SetPosition(origin + at);
            auto* capsule = o.AddComponent<CapsuleCollider>();
            capsule->SetRadius(kCapsuleRadius);
            capsule->SetHeight(2 * (kHalfSegment + kCapsuleRadius));
            c = capsule;
        }
        c->gameObject().SetLayer(9);
        Listen(*c);
        all.push_back({c, kind, at});
    }
    const auto overlapping = [&](size_t i, size_t j) {
        if (all[j].kind == Kind::Volume) return true;  // the volumes overlap one another
        if (i == 0 && j == ownIndex) return false;
        return apart(i, all[j].kind, origin + all[j].at) < 0;
    };
    std::set<std::pair<size_t, size_t>> inside;
    size_t reports = 0;
    int strayed = 0;
    for (int step = 0; step < 16; ++step) {
        if (step > 0) {
            for (size_t m = ownIndex + 1; m < all.size(); ++m)
                if (rng() % 2) {
                    all[m].at = draw(all[m].kind);
                    all[m].collider->transform().SetPosition(origin + all[m].at);
                }
            if (step % 4 == 0) {
                const size_t m = ownIndex + 1 + rng() % (all.size() - ownIndex - 1);
                Collider& c = *all[m].collider;
                c.SetEnabled(!c.enabled());
                if (!c.enabled())
                    std::erase_if(inside, [&](const auto& p) { return p.second == m; });
            }
        }
        std::set<std::pair<size_t, size_t>> now;
        for (size_t i = 0; i < volumes.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                if (all[j].collider->enabled() && overlapping(i, j)) now.insert({i, j});
        for (size_t m = ownIndex + 1; m < all.size(); ++m)
            strayed += apart(0, all[m].kind, origin + all[m].at) > 0;
        std::vector<std::string> expected;
        const auto report = [&](const std::set<std::pair<size_t, size_t>>& from,
                                const std::set<std::pair<size_t, size_t>>& without, char sign) {
            for (const auto& [i, j] : from) {
                if (without.count({i, j})) continue;
                const std::string low = all[i].collider->name();
                const std::string high = all[j].collider->name();
                expected.push_back(low + sign + high);
                expected.push_back(high + sign + low);
            }
        };
        report(inside, now, '-');
        report(now, inside, '+');
        ASSERT_EQ(Take(), expected) << "step " << step;
        reports += expected.size();
        inside = std::move(now);
    }
    // The crowd came and went, and members were out of the first volume on many steps.
    EXPECT_GT(reports, 100u);
    EXPECT_GT(strayed, 16);
}

}  // namespace
}  // namespace engine::testing
