// A collider prepared while off (a weapon's hit box when the weapon is taken in hand) must
// stay out of every query and trigger pass until it is enabled, and then answer exactly as one
// never prepared: the room made for it ahead must not stand in for the sync's own work.

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

using ::testing::UnorderedElementsAre;
using ::testing::IsEmpty;

class Journal : public Component {
public:
    std::vector<std::string>* lines = nullptr;
    void OnTriggerEnter(Collider& other) override { lines->push_back(name() + "+" + other.name()); }
    void OnTriggerExit(Collider& other) override { lines->push_back(name() + "-" + other.name()); }
};

// Two bodies side by side, each a root with an arm that has never moved and a box off on the
// arm, each box inside a trigger zone: the box on the left is prepared, the other not.
class ColliderPrepareTest : public PhysicsTest {
protected:
    struct Body {
        SceneObject* arm = nullptr;
        BoxCollider* box = nullptr;
        float x = 0;
    };

    Body MakeBody(const std::string& name, float x, bool trigger) {
        SceneObject& root = engine.CreateObject(name);
        root.transform().SetPosition({x, 0, 0});
        SceneObject& arm = engine.CreateObject(name + "Arm");
        arm.transform().SetParent(&root.transform(), false);
        SceneObject& held = engine.CreateObject(name + "Box");
        held.transform().SetParent(&arm.transform(), false);
        held.SetLayer(kBoxLayer);
        auto* box = held.AddComponent<BoxCollider>();
        box->SetSize({0.5f, 0.5f, 0.5f});
        box->SetIsTrigger(trigger);
        box->SetEnabled(false);
        Listen(held);
        BoxCollider& zone = AddBox(name + "Zone", {x, 0, 0}, {1, 1, 1});
        zone.SetIsTrigger(true);
        Listen(zone.gameObject());
        return {&arm, box, x};
    }
    void Listen(SceneObject& o) { o.AddComponent<Journal>()->lines = &lines; }
    std::vector<std::string> Take() {
        Step();
        return std::exchange(lines, {});
    }
    // Where a ray across the body at height `y` meets its box, or -1 for nowhere.
    static float AcrossAt(const Body& b, float y) {
        RaycastHit hit;
        if (!Physics::Raycast({b.x, y, 2}, {0, 0, -1}, hit, 4.0f, 1 << kBoxLayer)) return -1;
        return hit.distance;
    }
    static constexpr int kBoxLayer = 8;

    std::vector<std::string> lines;
};

TEST_F(ColliderPrepareTest, APreparedColliderIsUnseenUntilEnabledAndThenAnswersAsAnyOther) {
    for (const bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger box" : "solid box");
        const std::string side = trigger ? "T" : "S";
        const float x = trigger ? 20.0f : 0.0f;
        Body prepared = MakeBody(side + "P", x - 3, trigger);
        Body plain = MakeBody(side + "N", x + 3, trigger);
        prepared.box->Prepare();
        prepared.box->Prepare();  // again, as a weapon taken in hand again does
        Take();
        // Off: no ray, overlap or zone meets either box.
        EXPECT_FLOAT_EQ(AcrossAt(prepared, 2), -1);
        EXPECT_TRUE(Physics::OverlapSphere({prepared.x, 0, 0}, 0.2f, 1 << kBoxLayer).empty());
        EXPECT_THAT(Take(), IsEmpty());

        prepared.box->SetEnabled(true);
        plain.box->SetEnabled(true);
        EXPECT_THAT(Take(), UnorderedElementsAre(side + "PZone+" + side + "PBox", side + "PBox+" + side + "PZone",
                                        side + "NZone+" + side + "NBox", side + "NBox+" + side + "NZone"));
        // The arm moves for the first time in its life: both boxes follow it alike.
        prepared.arm->transform().SetLocalPosition({0, 2, 0});
        plain.arm->transform().SetLocalPosition({0, 2, 0});
        EXPECT_FLOAT_EQ(AcrossAt(prepared, 2), AcrossAt(plain, 2));
        EXPECT_GT(AcrossAt(prepared, 2), 0);
        EXPECT_FLOAT_EQ(AcrossAt(prepared, 0), -1);
        EXPECT_THAT(Take(), UnorderedElementsAre(side + "PZone-" + side + "PBox", side + "PBox-" + side + "PZone",
                                        side + "NZone-" + side + "NBox", side + "NBox-" + side + "NZone"));
        prepared.arm->transform().SetLocalPosition({0, 0, 0});
        plain.arm->transform().SetLocalPosition({0, 0, 0});
        EXPECT_THAT(Take(), UnorderedElementsAre(side + "PZone+" + side + "PBox", side + "PBox+" + side + "PZone",
                                        side + "NZone+" + side + "NBox", side + "NBox+" + side + "NZone"));
        // Off again: out silently, as any collider switched off.
        prepared.box->SetEnabled(false);
        plain.box->SetEnabled(false);
        EXPECT_THAT(Take(), IsEmpty());
        EXPECT_FLOAT_EQ(AcrossAt(prepared, 0), -1);
        EXPECT_FLOAT_EQ(AcrossAt(plain, 0), -1);
    }
}

TEST_F(ColliderPrepareTest, PreparingAColliderThatIsOnOrWhoseShapeChangesLaterKeepsItsAnswers) {
    Body on = MakeBody("On", 0, false);
    on.box->SetEnabled(true);
    const float before = AcrossAt(on, 0);
    on.box->Prepare();
    EXPECT_FLOAT_EQ(AcrossAt(on, 0), before);
    // Prepared at one size, grown while off: it enters at the size it has then.
    Body grown = MakeBody("Grown", 6, false);
    grown.box->Prepare();
    grown.box->SetSize({0.5f, 0.5f, 2.0f});
    grown.box->SetEnabled(true);
    EXPECT_FLOAT_EQ(AcrossAt(grown, 0), AcrossAt(on, 0) - 0.75f);
}

}  // namespace
}  // namespace engine::testing
