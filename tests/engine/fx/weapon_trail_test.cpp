/*
 * Moves a hand object and steps its trail by hand, checking which points the trail holds and which
 * events Effects records. A trail is normally stepped by its owner through Advance; with
 * advanceEachFrame the engine's frames do it instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/fx/effects.h"
#include "engine/fx/weapon_trail.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class WeaponTrailTest : public ::testing::Test {
protected:
    std::vector<EffectEvent> Events() const {
        std::vector<EffectEvent> out;
        for (const EffectRecord& r : effects.records()) out.push_back(r.event);
        return out;
    }
    Engine engine;
    Effects& effects = engine.System<Effects>();
    // Each initializer here uses a member above it, so the order of declaration matters.
    SceneObject& hand = engine.CreateObject("Hand.R");
    WeaponTrail& trail = *hand.AddComponent<WeaponTrail>();
};

TEST_F(WeaponTrailTest, LeavesPointsWhileEmittingThatFadeAfterTheirLife) {
    trail.segmentLife = 0.03f;
    trail.Activate();
    // A point is left where the hand is when Advance runs, so no point appears at the starting
    // position.
    hand.transform().SetPosition(Vector3(1, 0, 0));
    trail.Advance(0.02f);
    hand.transform().SetPosition(Vector3(2, 0, 0));
    trail.Advance(0.02f);
    ASSERT_EQ(trail.points().size(), 2u);
    EXPECT_EQ(trail.points()[0].position, Vector3(1, 0, 0));
    EXPECT_EQ(trail.points()[1].position, Vector3(2, 0, 0));
    trail.Deactivate();
    // The points are now 0.04 s and 0.02 s old. With a life of 0.03 s, only the second remains.
    trail.Advance(0.02f);
    EXPECT_EQ(trail.points().size(), 1u);  // the oldest has faded, no new one
    trail.Clear();
    EXPECT_TRUE(trail.points().empty());
    EXPECT_THAT(Events(),
                ElementsAre(EffectEvent::TrailOn, EffectEvent::TrailOff, EffectEvent::TrailClear));
}

TEST_F(WeaponTrailTest, TimedActivationEndsByItsOwnClock) {
    // A spell hand box: active for its life time less 0.2 s, stepped each physics step.
    trail.ActivateFor(0.1f);
    // This frame is longer than the whole 0.1 s. If it counted, the trail would be over before the
    // loop and `steps` would be 0.
    engine.Frame(1.0f / 3.0f);  // the frame does not step a trail its owner steps
    EXPECT_TRUE(trail.points().empty());
    int steps = 0;
    // The limit of 100 ends the loop if the trail never stops; 0.1 / 0.02 gives the expected 5.
    while (trail.emitting() && steps < 100) {
        trail.Advance(0.02f);
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(effects.records().at(0).seconds, 0.1f);
}

TEST_F(WeaponTrailTest, CanFollowTheFrameInstead) {
    trail.advanceEachFrame = true;
    trail.SetEmit(true);
    engine.Frame(0.05f);
    engine.Frame(0.05f);
    EXPECT_EQ(trail.points().size(), 2u);
}

TEST_F(WeaponTrailTest, DeactivatingTheObjectClearsTheTrail) {
    trail.Activate();
    trail.Advance(0.02f);
    hand.SetActive(false);
    EXPECT_FALSE(trail.emitting());
    EXPECT_TRUE(trail.points().empty());
}

}  // namespace
}  // namespace engine
