/*
 * Checks how Singleton finds, creates, caches and replaces a manager in the running engine.
 * Current takes an instance already in the scene, or else makes a named object for one, and later
 * calls return that same instance. Each test builds its own engine, so an instance cached under an
 * earlier engine must not be handed out again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "game/base/singleton.h"

namespace tharnvale {

// Named outside the anonymous namespace so its object name is predictable.
class SampleManager final : public Singleton<SampleManager> {};

// Caches itself from its own Awake, as managers that worker threads reach do.
class SelfCachingManager final : public Singleton<SelfCachingManager> {
protected:
    // When the manager is made on demand, this runs inside the outer Current call, before that
    // call has returned. The new instance must already be reachable here, or the nested call would
    // create a second object.
    void Awake() override { seenInAwake = &Singleton<SelfCachingManager>::Current(); }

public:
    SelfCachingManager* seenInAwake = nullptr;
};

namespace {

TEST(Singleton, CreatesOneNamedObjectWhenTheSceneHasNone) {
    engine::Engine engine;
    SampleManager& first = Singleton<SampleManager>::Current();
    SampleManager& second = Singleton<SampleManager>::Current();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.gameObject().name(), "(singleton) tharnvale.SampleManager");
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST(Singleton, PrefersTheFirstInstanceInTheScene) {
    engine::Engine engine;
    SampleManager* placed = engine.CreateObject("placed").AddComponent<SampleManager>();
    engine.CreateObject("second").AddComponent<SampleManager>();
    EXPECT_EQ(&Singleton<SampleManager>::Current(), placed);
    // The extra instance is ignored, not removed, so both objects remain.
    EXPECT_EQ(engine.ObjectCount(), 2u);
}

TEST(Singleton, ADestroyedInstanceIsReplaced) {
    engine::Engine engine;
    SampleManager& first = Singleton<SampleManager>::Current();
    // From here on the reference first dangles; only the new lookup below may be used.
    engine.DestroyImmediate(&first.gameObject());
    engine.Frame(0.01f);
    SampleManager& second = Singleton<SampleManager>::Current();
    EXPECT_TRUE(second.IsAlive());
    EXPECT_EQ(second.gameObject().name(), "(singleton) tharnvale.SampleManager");
}

TEST(Singleton, AManagerMadeOnDemandMayReachItselfFromItsAwake) {
    engine::Engine engine;
    SelfCachingManager& made = Singleton<SelfCachingManager>::Current();
    EXPECT_EQ(made.seenInAwake, &made);
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST(Singleton, ManyThreadsReadTheSameCachedInstance) {
    engine::Engine engine;
    // The instance is created on this thread before the workers start, so their 8 x 10000 calls
    // only read the cache.
    SampleManager* expected = &Singleton<SampleManager>::Current();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                if (&Singleton<SampleManager>::Current() != expected) ++mismatches;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace tharnvale
