/*
 * Steps an engine by hand and checks how particle systems change over time, both through their own
 * state and through the records Effects keeps. With the fixture's settings, 10 particles a second
 * living 0.5 s, and its default frame of 0.1 s, one particle is born per frame, so the expected
 * counts and times can be worked out on paper. Events() flattens the records into "object event"
 * texts, which lets a test check the order of events and also that nothing else was recorded. The
 * last test gets its components from a scene file instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/fx/effects.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/weapon_trail.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class ParticleTest : public ::testing::Test {
protected:
    // Nothing is started here; a test calls Play, PlayFor or Simulate itself. A parent makes the
    // new system one that calls on the parent can reach.
    ParticleSystem& Make(const char* name, SceneObject* parent = nullptr) {
        SceneObject& o = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
        auto* p = o.AddComponent<ParticleSystem>();
        p->emissionRate = 10.0f;
        p->startLifetime = 0.5f;
        return *p;
    }
    void Run(int frames, float frame = 0.1f) {
        for (int i = 0; i < frames; ++i) engine.Frame(frame);
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const EffectRecord& r : effects.records())
            out.push_back(r.object + " " + std::string(EventName(r.event)));
        return out;
    }

    // Must stay above `effects`: members are initialized in the order they are declared, and that
    // reference is taken from this engine.
    Engine engine;
    Effects& effects = engine.System<Effects>();
};

TEST_F(ParticleTest, PlayAndStopReachTheActiveChildren) {
    ParticleSystem& root = Make("Hit");
    ParticleSystem& sparks = Make("Sparks", &root.gameObject());
    ParticleSystem& smoke = Make("Smoke", &sparks.gameObject());
    ParticleSystem& off = Make("Off", &root.gameObject());
    off.gameObject().SetActive(false);

    root.Play();
    EXPECT_TRUE(root.isPlaying());
    EXPECT_TRUE(sparks.isPlaying());
    EXPECT_TRUE(smoke.isPlaying());
    EXPECT_FALSE(off.isPlaying());
    Run(2);
    root.Stop();
    // After Stop a system no longer counts as playing, even though its particles are still alive.
    // isStopped() turns true only when they are gone.
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_FALSE(smoke.isEmitting());
    EXPECT_TRUE(smoke.IsAlive());  // its particles live out their time
    // The youngest particle was born by t = 0.2 and lives 0.5 s, so five more frames, to t = 0.7,
    // outlast it.
    Run(5);
    EXPECT_TRUE(smoke.isStopped());
    // One record per system reached, parents before children. The inactive "Off" has none.
    EXPECT_THAT(Events(),
                ElementsAre("Hit particles-play", "Sparks particles-play", "Smoke particles-play",
                            "Hit particles-stop", "Sparks particles-stop", "Smoke particles-stop"));

    effects.ClearRecords();
    root.Play(false);
    EXPECT_FALSE(sparks.isPlaying());
    // The stop covers the children too, but they are stopped already and so add no record.
    // Clearing makes the root count as stopped at once, with no frame in between.
    root.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(root.isStopped());
    EXPECT_THAT(Events(), ElementsAre("Hit particles-play", "Hit particles-stop"));
}

TEST_F(ParticleTest, ParticlesAreBornWhileEmittingAndDieAfterTheirLifetime) {
    ParticleSystem& p = Make("p");
    p.Play();
    Run(3);
    EXPECT_EQ(p.particleCount(), 3);
    Run(7);
    EXPECT_EQ(p.particleCount(), 5);  // rate 10 x lifetime 0.5
    // Clear removes the particles without stopping emission, so counting starts again from zero:
    // two frames, two particles.
    p.Clear();
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_TRUE(p.isEmitting());
    Run(2);
    EXPECT_EQ(p.particleCount(), 2);
}

TEST_F(ParticleTest, OneCycleWithoutLoopEndsWhenItsLastParticleDies) {
    ParticleSystem& p = Make("p");
    p.loop = false;
    p.duration = 1.0f;
    p.startDelay = 0.2f;
    p.Play();
    Run(1);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_FALSE(p.isEmitting());  // still in its start delay
    EXPECT_EQ(p.particleCount(), 0);
    Run(11);  // t = 1.2: the cycle is over
    EXPECT_FALSE(p.isEmitting());
    // A cycle that ran out differs from a call to Stop: the system goes on playing until its last
    // particle dies, at 0.2 + 1.0 + 0.5 = 1.7 s.
    EXPECT_TRUE(p.isPlaying());
    Run(5);  // t = 1.7: the last particles died at 1.7
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.isStopped());
}

TEST_F(ParticleTest, TimedPlayStopsEmittingByItself) {
    ParticleSystem& root = Make("Cast");
    ParticleSystem& child = Make("Glow", &root.gameObject());
    root.PlayFor(0.3f);
    Run(2);
    EXPECT_TRUE(child.isEmitting());
    // Now at t = 0.4, past the 0.3 s. The timed end acts like Stop on parent and child: neither
    // emits, and the child's living particles remain.
    Run(2);
    EXPECT_FALSE(root.isEmitting());
    EXPECT_FALSE(child.isPlaying());
    EXPECT_TRUE(child.IsAlive());
    // Just the two plays are recorded, parent first; the end of the timed play adds no record of
    // its own.
    ASSERT_EQ(effects.records().size(), 2u);
    EXPECT_EQ(effects.records()[1].seconds, 0.3f);
    EXPECT_EQ(Describe(effects.records()[1]),
              "t=0.000 'Glow'#" + std::to_string(child.gameObject().GetInstanceID()) +
                  " particles-play for 0.300 s");
}

// A pooled effect plays and stops every few steps all session: the record keeps the newest
// and the memory it holds stays put.
TEST_F(ParticleTest, TheRecordKeepsTheNewestPlaysOfALongSession) {
    ParticleSystem& p = Make("Spark");
    const size_t cycles = Effects::kKeptRecords;  // twice as many records as are kept
    for (size_t i = 0; i < cycles; ++i) {
        p.Play(false);
        p.Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    }
    ASSERT_EQ(effects.records().size(), Effects::kKeptRecords);
    // Plays and stops alternate, so a play at the front and a stop at the back means an even
    // number of records is kept.
    EXPECT_EQ(effects.records().front().event, EffectEvent::ParticlesPlay);
    EXPECT_EQ(effects.records().back().event, EffectEvent::ParticlesStop);
    // One record more pushes out the oldest, a play, so the kinds at both ends swap while the size
    // stays the same.
    p.Play(false);
    ASSERT_EQ(effects.records().size(), Effects::kKeptRecords);
    EXPECT_EQ(effects.records().front().event, EffectEvent::ParticlesStop);
    EXPECT_EQ(effects.records().back().event, EffectEvent::ParticlesPlay);
    EXPECT_EQ(effects.RecordsOf("Spark").size(), Effects::kKeptRecords);
    // A record made in the room of an old one carries nothing of it.
    ParticleSystem& longer = Make("A longer name than the spark's");
    // Moves the engine's clock to 0.1, so that records made from here on can be told from the old
    // ones by their time.
    Run(1);
    longer.PlayFor(0.3f, false);
    // `p` is still playing from the call before the frame, so this stop makes a record.
    p.Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    ASSERT_EQ(effects.records().size(), Effects::kKeptRecords);
    // Every old record was made at t = 0, the two new ones a frame later.
    const EffectRecord& timed = effects.records()[Effects::kKeptRecords - 2];
    EXPECT_EQ(timed, (EffectRecord{0.1f, "A longer name than the spark's",
                                   longer.gameObject().GetInstanceID(), EffectEvent::ParticlesPlay,
                                   0.3f}));
    EXPECT_EQ(effects.records().back(), (EffectRecord{0.1f, "Spark", p.gameObject().GetInstanceID(),
                                                      EffectEvent::ParticlesStop, 0.0f}));
}

TEST_F(ParticleTest, PauseHoldsTheClockAndPlayResumes) {
    ParticleSystem& p = Make("p");
    p.Play();
    Run(2);
    p.Pause();
    EXPECT_FALSE(p.isPlaying());
    Run(5);
    EXPECT_FLOAT_EQ(p.time(), 0.2f);
    // Play after Pause goes on from 0.2 instead of starting over; one frame later the clock shows
    // 0.3.
    p.Play();
    Run(1);
    EXPECT_FLOAT_EQ(p.time(), 0.3f);
    EXPECT_THAT(Events(), ElementsAre("p particles-play", "p particles-pause", "p particles-play"));
}

TEST_F(ParticleTest, SimulateRunsAheadAndHolds) {
    ParticleSystem& p = Make("p");
    p.Simulate(0.4f);
    EXPECT_TRUE(p.isPaused());
    // 10 per second for 0.4 s gives four particles, all younger than their 0.5 s lifetime.
    EXPECT_EQ(p.particleCount(), 4);
    Run(3);
    EXPECT_FLOAT_EQ(p.time(), 0.4f);
    p.Advance(0.1f);  // a manual step moves nothing while held
    p.Play();
    p.Advance(0.1f);
    // Only the second step counted: 0.4 + 0.1. Had the step made while paused counted as well,
    // this would be 0.6.
    EXPECT_FLOAT_EQ(p.time(), 0.5f);
}

TEST_F(ParticleTest, UnscaledSystemsRunWhileTimeIsStopped) {
    ParticleSystem& scaled = Make("scaled");
    ParticleSystem& unscaled = Make("unscaled");
    unscaled.useUnscaledTime = true;
    scaled.Play();
    unscaled.Play();
    engine.time().timeScale = 0.0f;
    Run(3);
    // Compared exactly, since a clock that was never moved holds a true zero.
    EXPECT_EQ(scaled.time(), 0.0f);
    EXPECT_FLOAT_EQ(unscaled.time(), 0.3f);
}

TEST_F(ParticleTest, DeactivationResetsAndPlayOnAwakePlaysOnEnable) {
    ParticleSystem& p = Make("p");
    // Set after the component was added, so it first matters when the object is activated again
    // below; this first run needs its own Play.
    p.playOnAwake = true;
    p.Play();
    Run(3);
    p.gameObject().SetActive(false);
    EXPECT_TRUE(p.isStopped());
    p.Play();  // nothing plays on an inactive object
    EXPECT_FALSE(p.isPlaying());
    p.gameObject().SetActive(true);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.time(), 0.0f);
    // Two records for the whole test: neither the deactivation nor the Play refused on the
    // inactive object leaves one.
    EXPECT_THAT(Events(), ElementsAre("p particles-play", "p particles-play"));
}

TEST(EffectSceneTest, SceneFieldsSetUpParticlesAndTrails) {
    EngineOptions options;
    options.assetsDir = THARNVALE_TEST_DATA;
    Engine engine(options);
    std::string error;
    ASSERT_TRUE(engine.scenes().LoadNow("SoundAndEffects", &error)) << error;
    SceneObject* torch = engine.Find("Torch");
    ASSERT_NE(torch, nullptr);
    auto* fire = torch->GetComponent<ParticleSystem>();
    auto* smoke = engine.Find("Torch/Smoke")->GetComponent<ParticleSystem>();
    auto* trail = torch->GetComponent<WeaponTrail>();
    EXPECT_TRUE(fire->isPlaying());  // on awake
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_EQ(smoke->startDelay, 0.3f);
    // Four frames reach t = 0.4, still inside the 0.5 s cycle. The three after them reach 0.7,
    // when the cycle's last particles have lived out their 0.2 s.
    for (int i = 0; i < 4; ++i) engine.Frame(0.1f);
    EXPECT_EQ(fire->particleCount(), 4);  // 20 per second, living 0.2 s
    for (int i = 0; i < 3; ++i) engine.Frame(0.1f);
    EXPECT_TRUE(fire->isStopped());  // one 0.5 s cycle and its last particles
    EXPECT_TRUE(trail->emitting());
    EXPECT_EQ(trail->points().size(), 1u);  // each lives 0.1 s, one frame
}

}  // namespace
}  // namespace engine
