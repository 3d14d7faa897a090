// A character controller's move whose inputs are those of its last move takes that move's
// answer without sweeping. Each scene here runs twice, once sweeping every move and once
// keeping unchanged ones, and the two runs must agree to the bit at every step: where every
// body stands, how fast it went and what it touched.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/bullet/world.h"
#include "physics_fixture.h"

namespace engine::testing {
namespace {

struct BodyState {
    Vector3 position;
    Vector3 velocity;
    CollisionFlags flags;
    bool grounded;
};

bool SameBits(const BodyState& a, const BodyState& b) {
    return std::memcmp(&a.position, &b.position, sizeof(Vector3)) == 0 &&
           std::memcmp(&a.velocity, &b.velocity, sizeof(Vector3)) == 0 && a.flags == b.flags &&
           a.grounded == b.grounded;
}

// What each step left: every body's state, and whether the step's moves took kept answers.
struct Track {
    std::vector<std::vector<BodyState>> steps;
    std::vector<uint64_t> reusedBy;  // the world's count of kept answers after each step
};

struct Scene {
    explicit Scene(bool reuse) {
        Log::SetStderr(false);
        world().reuseUnchangedMoves = reuse;
        SceneObject& floor = engine.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        auto* box = floor.AddComponent<BoxCollider>();
        box->SetSize({60, 1, 60});
        box->SetWalkable(true);
    }
    ~Scene() { Log::SetStderr(true); }
    physics_detail::World& world() { return engine.System<Physics>().world(); }

    BoxCollider& AddBox(const std::string& name, const Vector3& center, const Vector3& size) {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition(center);
        auto* box = o.AddComponent<BoxCollider>();
        box->SetSize(size);
        return *box;
    }
    // A body walking at `velocity(step)` every physics step.
    CharacterController& AddWalker(const Vector3& feet, std::function<Vector3(int)> velocity) {
        SceneObject& o = engine.CreateObject("Walker" + std::to_string(bodies.size()));
        o.transform().SetPosition(feet);
        auto* cc = o.AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});
        cc->SetRadius(0.4f);
        auto* driver = o.AddComponent<FixedDriver>();
        driver->onFixedUpdate = [this, cc, velocity = std::move(velocity)] {
            cc->SimpleMove(velocity(step));
        };
        bodies.push_back(cc);
        return *cc;
    }
    // Steps `count` times, calling `change` (if any) before the step numbered `changeAt`.
    Track Play(int count, int changeAt = -1, const std::function<void(Scene&)>& change = {}) {
        Track run;
        for (step = 0; step < count; ++step) {
            if (step == changeAt && change) change(*this);
            engine.Frame(kStep);
            std::vector<BodyState> now;
            for (const CharacterController* cc : bodies)
                now.push_back({cc->transform().position(), cc->velocity(), cc->collisionFlags(),
                               cc->isGrounded()});
            run.steps.push_back(std::move(now));
            run.reusedBy.push_back(world().moveCounts.reused);
        }
        return run;
    }

    Engine engine;
    std::vector<CharacterController*> bodies;
    int step = 0;
};

void ExpectSameToTheBit(const Track& swept, const Track& kept) {
    ASSERT_EQ(swept.steps.size(), kept.steps.size());
    for (size_t s = 0; s < swept.steps.size(); ++s)
        for (size_t b = 0; b < swept.steps[s].size(); ++b)
            ASSERT_TRUE(SameBits(swept.steps[s][b], kept.steps[s][b]))
                << "body " << b << " at step " << s;
}

// Ten bodies walk into a pillar from all sides and press on against it and one another,
// while two more circle the crowd and brush its edge: most moves of the pressed ones repeat.
void BuildCrowd(Scene& scene) {
    scene.AddBox("Pillar", {0, 1, 0}, {1, 2, 1});
    for (int i = 0; i < 10; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / 10.0f;
        const Vector3 at(3.0f * Mathf::Cos(a), 0.05f, 3.0f * Mathf::Sin(a));
        scene.AddWalker(at, [at](int) { return -at.normalized() * 2.0f; });
    }
    for (int i = 0; i < 2; ++i)
        scene.AddWalker({i ? -2.6f : 2.6f, 0.05f, 0}, [i](int step) {
            const float a = 0.02f * static_cast<float>(step) + (i ? 3.1416f : 0.0f);
            return Vector3(-Mathf::Sin(a), 0, Mathf::Cos(a)) * 2.6f;
        });
}

TEST(KeptMoves, ACrowdPressedTogetherMovesToTheBitAsWhenEveryMoveSweeps) {
    Scene sweeping(false), keeping(true);
    BuildCrowd(sweeping);
    BuildCrowd(keeping);
    const Track swept = sweeping.Play(500);
    const Track kept = keeping.Play(500);
    ExpectSameToTheBit(swept, kept);
    // Otherwise the comparison above shows nothing: about one move in seven is kept here.
    EXPECT_GT(kept.reusedBy.back(), 500u * 12u / 10u);
    EXPECT_EQ(swept.reusedBy.back(), 0u);
}

// One body pressing against a box beside it (its moves repeat) until the change comes.
struct Pressed {
    explicit Pressed(Scene& scene) {
        neighbour = &scene.AddBox("Neighbour", {1.0f, 1, 0}, {0.5f, 2, 2});
        body = &scene.AddWalker({0, 0.05f, 0}, [](int) { return Vector3(2, 0, 0); });
    }
    BoxCollider* neighbour;
    CharacterController* body;
};

struct Change {
    const char* what;
    std::function<void(Scene&, Pressed&)> make;
};

TEST(KeptMoves, AMoveAfterAChangeItCouldMeetSweepsAgain) {
    constexpr int kChangeAt = 60;  // long pressed by then
    const std::vector<Change> changes = {
        {"the neighbour moved by a micrometre",
         [](Scene&, Pressed& p) {
             Transform& t = p.neighbour->transform();
             t.SetPosition(t.position() + Vector3(1e-6f, 0, 0));
         }},
        {"the neighbour moved away",
         [](Scene&, Pressed& p) {
             Transform& t = p.neighbour->transform();
             t.SetPosition(t.position() + Vector3(0.5f, 0, 0));
         }},
        {"the neighbour switched off", [](Scene&, Pressed& p) { p.neighbour->SetEnabled(false); }},
        {"the neighbour switched off and on again",
         [](Scene&, Pressed& p) {
             p.neighbour->SetEnabled(false);
             p.neighbour->SetEnabled(true);
         }},
        {"the neighbour grew",
         [](Scene&, Pressed& p) {
             p.neighbour->SetSize({0.7f, 2, 2});
         }},
        {"the neighbour became a trigger",
         [](Scene&, Pressed& p) { p.neighbour->SetIsTrigger(true); }},
        {"the neighbour went to a layer the body does not meet",
         [](Scene& s, Pressed& p) {
             s.world().SetIgnore(0, 5, true);
             p.neighbour->gameObject().SetLayer(5);
         }},
        {"the body went to a layer the neighbour does not meet",
         [](Scene& s, Pressed& p) {
             s.world().SetIgnore(0, 6, true);
             p.body->gameObject().SetLayer(6);
         }},
        {"the layer matrix stopped them meeting",
         [](Scene& s, Pressed&) { s.world().SetIgnore(0, 0, true); }},
        {"the body was put a metre back",
         [](Scene&, Pressed& p) {
             Transform& t = p.body->transform();
             t.SetPosition(t.position() - Vector3(1, 0, 0));
         }},
        {"a box arrived beside it",
         [](Scene& s, Pressed&) {
             s.AddBox("Arrival", {0, 1, 0.9f}, {2, 2, 0.5f});
         }},
        {"the body's object was made the neighbour's parent",
         [](Scene&, Pressed& p) {
             p.neighbour->transform().SetParent(&p.body->transform(), true);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Track runs[2];
        for (int reuse = 0; reuse < 2; ++reuse) {
            Scene scene(reuse == 1);
            Pressed pressed(scene);
            runs[reuse] =
                scene.Play(kChangeAt + 40, kChangeAt, [&](Scene& s) { change.make(s, pressed); });
        }
        ExpectSameToTheBit(runs[0], runs[1]);
        const std::vector<uint64_t>& reused = runs[1].reusedBy;
        EXPECT_GT(reused[kChangeAt - 1], reused[kChangeAt - 2]) << "pressed moves were kept";
        EXPECT_EQ(reused[kChangeAt], reused[kChangeAt - 1]) << "the move after the change";
    }
}

}  // namespace
}  // namespace engine::testing
