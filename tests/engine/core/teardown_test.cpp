/*
 * Checks what happens when hooks destroy, create or reparent objects while the engine is itself
 * destroying, broadcasting, updating or shutting down. Hook and OnUpdate forward engine callbacks
 * to lambdas set by each test, and counters captured by those lambdas show how often a hook ran.
 * Some tests act outside a frame, where destruction takes effect at once; others act from an
 * Update inside Frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/engine.h"

namespace engine {
namespace {

// Runs arbitrary code from the hooks that the engine calls outside a frame.
class Hook : public Component {
public:
    std::function<void(Hook&)> onDestroy;
    std::function<void(Hook&)> onPause;

protected:
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationPause(bool) override {
        if (onPause) onPause(*this);
    }
};

TEST(TeardownTest, OnDestroyThatDestroysASiblingOutsideAFrameKeepsTheObjectAlive) {
    Engine engine;
    SceneObject& o = engine.CreateObject("o");
    auto* first = o.AddComponent<Hook>();
    auto* second = o.AddComponent<Hook>();
    int secondDestroyed = 0;
    second->onDestroy = [&](Hook&) { ++secondDestroyed; };
    first->onDestroy = [&](Hook&) { Destroy(second); };
    // Destroying the object runs the first hook, which destroys the second component. The object's
    // own teardown covers that component too, yet its hook must count 1, not 2.
    engine.DestroyImmediate(&o);
    EXPECT_EQ(secondDestroyed, 1);
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST(TeardownTest, PauseHookThatDestroysItsComponentDoesNotBreakTheBroadcast) {
    Engine engine;
    int paused = 0;
    for (int i = 0; i < 4; ++i) {
        auto* h = engine.CreateObject("o" + std::to_string(i)).AddComponent<Hook>();
        // Each component is destroyed while its own callback is still running, so the set being
        // broadcast to shrinks with every call; a total of 4 shows that none was skipped.
        h->onPause = [&](Hook& self) {
            ++paused;
            Destroy(&self);
        };
    }
    engine.Frame(0.0f);
    engine.SendApplicationPause(true);
    EXPECT_EQ(paused, 4);
}

TEST(TeardownTest, OnDestroyThatCreatesAnObjectDuringEngineTeardown) {
    // Declared outside the block because the lambda writes to it while the engine is being
    // destroyed at the closing brace.
    int created = 0;
    {
        Engine engine;
        auto* h = engine.CreateObject("o").AddComponent<Hook>();
        h->onDestroy = [&](Hook&) {
            // Adds 64 objects in the middle of teardown; the counter below counts runs of the
            // hook, not objects.
            for (int i = 0; i < 64; ++i) CreateObject("spawned");
            ++created;
        };
        engine.CreateObject("after");
    }
    EXPECT_EQ(created, 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class OnUpdate : public Component {
public:
    std::function<void()> run;

protected:
    void Update() override {
        if (run) run();
    }
};

TEST(TeardownTest, ReparentingOntoAnObjectDestroyedThisFrameIsRefused) {
    Engine engine;
    SceneObject& doomed = engine.CreateObject("doomed");
    SceneObject& child = engine.CreateObject("child");
    // Starts as true, so a false afterwards proves that SetParent ran and refused.
    bool attached = true;
    engine.CreateObject("driver").AddComponent<OnUpdate>()->run = [&] {
        // The driver destroys the object and then still uses it in the same Update, which relies
        // on its storage lasting for the rest of the frame.
        engine.DestroyImmediate(&doomed);
        attached = child.transform().SetParent(&doomed.transform(), true);
    };
    engine.Frame(0.0f);
    EXPECT_FALSE(attached);
    EXPECT_EQ(child.transform().parent(), nullptr);
    EXPECT_EQ(child.transform().position(), Vector3(0, 0, 0));
}

TEST(TeardownTest, ReparentingAnObjectDestroyedThisFrameIsRefused) {
    Engine engine;
    SceneObject& parent = engine.CreateObject("parent");
    SceneObject& doomed = engine.CreateObject("doomed");
    engine.CreateObject("driver").AddComponent<OnUpdate>()->run = [&] {
        engine.DestroyImmediate(&doomed);
        doomed.transform().SetParent(&parent.transform(), true);
    };
    engine.Frame(0.0f);
    EXPECT_TRUE(parent.transform().children().empty());
    EXPECT_EQ(parent.transform().Find("doomed"), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(TeardownTest, ComponentsThatDestroyEachOtherInOnDestroyAreEachDestroyedOnce) {
    Engine engine;
    SceneObject& o = engine.CreateObject("o");
    auto* a = o.AddComponent<Hook>();
    auto* b = o.AddComponent<Hook>();
    int destroyed = 0;
    a->onDestroy = [&](Hook&) {
        ++destroyed;
        Destroy(b);
    };
    b->onDestroy = [&](Hook&) {
        ++destroyed;
        Destroy(a);
    };
    // Destroy(a) runs a's hook (1), which destroys b and runs its hook (2), which asks for a
    // again. That last request must be ignored, or the two would recurse without end.
    Destroy(a);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(o.GetComponent<Hook>(), nullptr);
}

TEST(TeardownTest, OnDestroyThatDestroysItsOwnComponentAgainRunsOnce) {
    Engine engine;
    SceneObject& o = engine.CreateObject("o");
    int destroyed = 0;
    o.AddComponent<Hook>()->onDestroy = [&](Hook& self) {
        ++destroyed;
        Destroy(&self);
    };
    engine.DestroyImmediate(&o);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(TeardownTest, ComponentAddedToAnObjectDestroyedThisFrameGoesWithIt) {
    Engine engine;
    SceneObject& doomed = engine.CreateObject("doomed");
    bool done = false;
    engine.CreateObject("driver").AddComponent<OnUpdate>()->run = [&] {
        // exchange returns the old value: false on the first frame, so the body runs, and true on
        // the second, when doomed must no longer be touched.
        if (std::exchange(done, true)) return;
        engine.DestroyImmediate(&doomed);
        doomed.AddComponent<Hook>();
    };
    engine.Frame(0.0f);
    engine.Frame(0.0f);
    // Only the driver is left.
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

}  // namespace
}  // namespace engine
