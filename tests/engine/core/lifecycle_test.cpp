/*
 * Runs whole engine frames and checks which hooks ran, in which order. Recording components write
 * "label.Hook" lines to a shared journal; a test clears it, runs a frame or changes some state,
 * then compares the lines with the exact sequence expected. The tests go from the phases of one
 * frame through enabling, activation, creation and destruction to components that have work in one
 * phase only. Transform parenting is checked apart from the journal, and engine systems created in
 * the middle of a hook are followed with a counter and a log of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "test_components.h"

namespace engine {
namespace {

using engine::testing::Hooked;
using engine::testing::Journal;
using engine::testing::Recorder;
using ::testing::ElementsAre;

class LifecycleTest : public ::testing::Test {
protected:
    // The journal is reached through a free function and does not belong to the fixture, so
    // entries of an earlier test would otherwise still be in it.
    void SetUp() override { Journal().clear(); }
    // The execution order, like the label, is written only after AddComponent has returned. The
    // sorting that the tests expect must therefore read it later than that.
    Recorder& Add(SceneObject& o, std::string label, int order = 0) {
        auto* r = o.AddComponent<Recorder>();
        r->label = std::move(label);
        r->order = order;
        return *r;
    }
    // GoogleTest builds a new fixture for each test, so every test starts with an engine of its
    // own.
    Engine engine;
};

TEST_F(LifecycleTest, FramePhasesRunInOrderWithPhysicsStepsFromTheAccumulator) {
    SceneObject& o = engine.CreateObject("o");
    // Awake and OnEnable come with AddComponent; the label is set afterwards, so clear.
    Add(o, "a");
    Journal().clear();
    engine.time().fixedDeltaTime = 0.02f;
    // Two steps of 0.02 s use up 0.04 of the 0.05 s. Start comes before the first physics step,
    // not just before Update.
    engine.Frame(0.05f);  // two physics steps, 0.01 s left over
    EXPECT_THAT(Journal(), ElementsAre("a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update",
                                       "a.LateUpdate"));
    Journal().clear();
    engine.Frame(0.01f);  // the leftover makes one more step
    EXPECT_THAT(Journal(), ElementsAre("a.FixedUpdate", "a.Update", "a.LateUpdate"));
    Journal().clear();
    // Less than one step has gathered, so the physics phase is skipped while Update and LateUpdate
    // still run once.
    engine.Frame(0.005f);
    EXPECT_THAT(Journal(), ElementsAre("a.Update", "a.LateUpdate"));
}

// Components of equal order run in creation order even across objects: "second" on p follows
// "first" on o, and both come before "plain" at 0. Each phase finishes for all components before
// the next begins.
TEST_F(LifecycleTest, ExecutionOrderThenCreationOrder) {
    SceneObject& o = engine.CreateObject("o");
    Add(o, "late", 10);
    Add(o, "first", -5);
    Add(engine.CreateObject("p"), "second", -5);
    Add(o, "plain", 0);
    Journal().clear();
    // A frame of no length gives the accumulator nothing, which keeps FixedUpdate out of the
    // expected list.
    engine.Frame(0.0f);
    EXPECT_THAT(Journal(), ElementsAre("first.Start", "second.Start", "plain.Start", "late.Start",
                                       "first.Update", "second.Update", "plain.Update",
                                       "late.Update", "first.LateUpdate", "second.LateUpdate",
                                       "plain.LateUpdate", "late.LateUpdate"));
}

TEST_F(LifecycleTest, HooksSkipDisabledComponentsAndInactiveObjects) {
    SceneObject& parent = engine.CreateObject("parent");
    SceneObject& child = engine.CreateObject("child", &parent.transform());
    Recorder& p = Add(parent, "p");
    Recorder& c = Add(child, "c");
    engine.Frame(0.0f);
    Journal().clear();

    // OnDisable runs inside SetEnabled itself, before any further frame.
    p.SetEnabled(false);
    EXPECT_THAT(Journal(), ElementsAre("p.OnDisable"));
    Journal().clear();
    engine.Frame(0.0f);
    EXPECT_THAT(Journal(), ElementsAre("c.Update", "c.LateUpdate"));

    Journal().clear();
    // Only c reports here: p was already disabled, so it must not get a second OnDisable.
    parent.SetActive(false);  // the child goes inactive in the hierarchy with it
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_THAT(Journal(), ElementsAre("c.OnDisable"));
    Journal().clear();
    // Long enough for a physics step at the default step length, so the empty journal covers
    // FixedUpdate as well.
    engine.Frame(0.02f);
    EXPECT_TRUE(Journal().empty());

    // Activating the parent brings back c alone, because p keeps its own disabled flag until the
    // next line. That is why c.OnEnable comes first.
    parent.SetActive(true);
    p.SetEnabled(true);
    EXPECT_THAT(Journal(), ElementsAre("c.OnEnable", "p.OnEnable"));
    (void)c;
}

TEST_F(LifecycleTest, ObjectCreatedInactiveAwakesOnFirstActivationAndStartsBeforeFirstUpdate) {
    SceneObject& o = engine.CreateObject("o");
    o.SetActive(false);
    // On an inactive object AddComponent runs no hooks. Awake waits for the activation below, by
    // which time the label is set, so it is logged as "r.Awake".
    Recorder& r = Add(o, "r");
    engine.Frame(0.0f);
    EXPECT_TRUE(Journal().empty());
    o.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("r.Awake", "r.OnEnable"));
    Journal().clear();
    engine.Frame(0.0f);
    EXPECT_THAT(Journal(), ElementsAre("r.Start", "r.Update", "r.LateUpdate"));
    (void)r;
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
    SceneObject& o = engine.CreateObject("o");
    auto* spawner = o.AddComponent<Hooked>();
    spawner->onUpdate = [&](Hooked& self) {
        // Without this check the spawner would add another recorder in every frame.
        if (self.GetComponent<Recorder>()) return;
        auto* r = self.AddComponent<Recorder>();
        r->label = "late";
    };
    // The recorder is added during this frame's Update, and whatever it logs here is cleared. The
    // next frame shows that Start precedes even its first FixedUpdate.
    engine.Frame(0.0f);
    Journal().clear();
    engine.Frame(0.02f);
    EXPECT_THAT(Journal(),
                ElementsAre("late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadEmpty) {
    SceneObject& o = engine.CreateObject("o");
    SceneObject& child = engine.CreateObject("child", &o.transform());
    Recorder& r = Add(o, "o");
    Add(child, "child");
    Ref<Recorder> ref = &r;
    Ref<SceneObject> objRef = &o;
    auto* killer = engine.CreateObject("killer").AddComponent<Hooked>();
    engine.Frame(0.0f);
    Journal().clear();
    // Destroy only marks the object while the loops run. At the end of the frame OnDisable goes
    // from parent to child, then OnDestroy from child to parent, so a parent outlasts its
    // children.
    killer->onUpdate = [&](Hooked&) { Destroy(objRef.get()); };

    engine.Frame(0.0f);
    // The killer runs last (created last); the victims still get their LateUpdate.
    EXPECT_THAT(Journal(),
                ElementsAre("o.Update", "child.Update", "o.LateUpdate", "child.LateUpdate",
                            "o.OnDisable", "child.OnDisable", "child.OnDestroy", "o.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // Destroying o takes its child with it, which leaves only the killer's object of the three.
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsForScaledTime) {
    SceneObject& o = engine.CreateObject("o");
    Ref<SceneObject> ref = &o;
    engine.Destroy(&o, 0.5f);
    // After four frames 0.4 s have passed and the object must still be there; after seven, 0.7 s,
    // it must be gone. Nothing is checked near 0.5 s, where rounding of the summed 0.1 s steps
    // could tip the result either way.
    for (int i = 0; i < 4; ++i) engine.Frame(0.1f);
    EXPECT_TRUE(ref);
    for (int i = 0; i < 3; ++i) engine.Frame(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FindFirstAndFindAllSkipInactiveUnlessAsked) {
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b");
    Recorder& ra = Add(a, "a");
    Recorder& rb = Add(b, "b");
    EXPECT_EQ(FindFirst<Recorder>(), &ra);
    a.SetActive(false);
    EXPECT_EQ(FindFirst<Recorder>(), &rb);
    EXPECT_THAT(FindAll<Recorder>(), ElementsAre(&rb));
    // Passing true includes components on inactive objects, and the results stay in creation
    // order.
    EXPECT_THAT(FindAll<Recorder>(true), ElementsAre(&ra, &rb));
    EXPECT_EQ(FindFirst<Hooked>(), nullptr);
}

TEST_F(LifecycleTest, InstanceIdsLeaveTwoFreeAfterEach) {
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b");
    // A difference of 3 leaves two unused numbers between neighbours: ids 10 and 13 would leave 11
    // and 12.
    EXPECT_GE(b.GetInstanceID() - a.GetInstanceID(), 3);
}

// Components with work in one phase only, or in none: the loop stops visiting each where
// the base hook ran, and must keep calling the rest, in order, whatever comes and goes.
class NamedOnly : public Component {
public:
    std::string label;
    int order = 0;
    int ExecutionOrder() const override { return order; }

protected:
    void Note(const char* hook) { Journal().push_back(label + "." + hook); }
    // Shared by all the classes below, so even a component without per-frame work must be visited
    // once, for its Start.
    void Start() override { Note("Start"); }
};
// The hook overrides in these classes are private, yet they still run: a virtual call made through
// the base class does not look at the access of the override.
class FixedOnly : public NamedOnly {
    void FixedUpdate() override { Note("Fixed"); }
};
class UpdateOnly : public NamedOnly {
    void Update() override { Note("Update"); }
};
class LateOnly : public NamedOnly {
    void LateUpdate() override { Note("Late"); }
};
class NoHooks : public NamedOnly {};

// Does for the NamedOnly family what the fixture's Add does for Recorder, with label and order
// again written after the component has been added.
template <class T>
T& AddNamed(SceneObject& o, std::string label, int order = 0) {
    auto* c = o.AddComponent<T>();
    c->label = std::move(label);
    c->order = order;
    return *c;
}

TEST_F(LifecycleTest, ComponentsWithoutWorkInAPhaseLeaveItWhileTheOthersKeepTheirOrder) {
    engine.time().fixedDeltaTime = 0.02f;
    SceneObject& o = engine.CreateObject("o");
    AddNamed<NoHooks>(o, "n1");
    AddNamed<FixedOnly>(o, "f");
    AddNamed<UpdateOnly>(o, "u");
    AddNamed<NoHooks>(o, "n2");
    AddNamed<LateOnly>(o, "l");
    // The one component here with work in every phase, so it must stay in all three lists while
    // its neighbours drop out of them.
    Recorder& all = Add(o, "r");
    Journal().clear();
    const auto steady =
        ElementsAre("f.Fixed", "r.FixedUpdate", "u.Update", "r.Update", "l.Late", "r.LateUpdate");
    engine.Frame(0.02f);
    EXPECT_THAT(Journal(), ElementsAre("n1.Start", "f.Start", "u.Start", "n2.Start", "l.Start",
                                       "r.Start", "f.Fixed", "r.FixedUpdate", "u.Update",
                                       "r.Update", "l.Late", "r.LateUpdate"));
    // The first frame is where the loop can find out which hooks are empty. The frames after it
    // run on the shortened lists, so the order is checked there several times.
    for (int frame = 0; frame < 3; ++frame) {
        Journal().clear();
        engine.Frame(0.02f);
        EXPECT_THAT(Journal(), steady) << "frame " << frame;
    }

    // Off and on again: it comes back in its place.
    all.SetEnabled(false);
    Journal().clear();
    engine.Frame(0.02f);
    EXPECT_THAT(Journal(), ElementsAre("f.Fixed", "u.Update", "l.Late"));
    all.SetEnabled(true);
    Journal().clear();
    engine.Frame(0.02f);
    EXPECT_THAT(Journal(), steady);

    // Newcomers merge by execution order into the shortened lists.
    AddNamed<UpdateOnly>(engine.CreateObject("s"), "s", 5);
    AddNamed<UpdateOnly>(o, "first", -1);
    AddNamed<FixedOnly>(o, "last", 9);
    AddNamed<NoHooks>(o, "n3", -2);
    // The starts go by order: n3 at -2, first at -1, s at 5, last at 9. In Update, "first" goes
    // ahead of u and r, which are at 0, and "s" behind them, although both were added later.
    Journal().clear();
    engine.Frame(0.02f);
    EXPECT_THAT(Journal(),
                ElementsAre("n3.Start", "first.Start", "s.Start", "last.Start", "f.Fixed",
                            "r.FixedUpdate", "last.Fixed", "first.Update", "u.Update", "r.Update",
                            "s.Update", "l.Late", "r.LateUpdate"));
}

TEST(Transform, ParentingKeepsWorldPoseAndRefusesCycles) {
    Engine engine;
    SceneObject& parent = engine.CreateObject("parent");
    parent.transform().SetPosition({1, 2, 3});
    parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    SceneObject& child = engine.CreateObject("child");
    child.transform().SetPosition(
        {1, 2, 4});  // one metre in front of the parent's origin (world +z)
    // With true the world pose is kept and the local one is worked out anew from the parent's
    // position and rotation.
    child.transform().SetParent(&parent.transform(), true);
    EXPECT_TRUE(Vector3::Approximately(child.transform().position(), {1, 2, 4}));
    // The parent faces +x after a yaw of 90, so world +z is its local -x.
    EXPECT_TRUE(Vector3::Approximately(child.transform().localPosition(), {-1, 0, 0}));
    // The child already hangs below the parent, so this would close a loop. SetParent refuses by
    // returning false, and the lookups below show that the old hierarchy is intact.
    EXPECT_FALSE(parent.transform().SetParent(&child.transform()));
    EXPECT_EQ(parent.transform().Find("child"), &child.transform());
    EXPECT_EQ(engine.Find("parent/child"), &child);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Counts its FrameBegin calls, which tells whether it took part in a frame's hook or was created
// too late for it.
struct LateSystem : EngineSystem {
    explicit LateSystem(Engine&) {}
    int begins = 0;
    void FrameBegin() override { ++begins; }
};
struct SpawningSystem : EngineSystem {
    explicit SpawningSystem(Engine& e) : engine(e) {}
    Engine& engine;
    // Asking for another system from inside a hook must not disturb the running loop.
    void FrameBegin() override { engine.System<LateSystem>(); }
};

TEST(EngineSystems, ASystemCreatedInsideAHookJoinsFromTheNextHook) {
    Engine engine;
    engine.System<SpawningSystem>();
    engine.Frame(0.02f);
    // The system was made while the FrameBegin loop of that frame was running, so it missed that
    // hook. This call finds the existing system and does not make a second one.
    EXPECT_EQ(engine.System<LateSystem>().begins, 0);
    engine.Frame(0.02f);
    EXPECT_EQ(engine.System<LateSystem>().begins, 1);
}

// Systems log their hooks; the first makes the second from its FrameBegin, which then joins
// from the next hook of that frame on, in its place by priority.
std::vector<std::string>& SystemLog() {
    // A static local that lives until the program ends, so the test has to clear it before use.
    static std::vector<std::string> log;
    return log;
}
class EarlierSystem : public EngineSystem {
public:
    explicit EarlierSystem(Engine&) {}
    // Lower values run earlier. LoggingMaker does not override this, and the expected order places
    // it after -5.
    int Priority() const override { return -5; }
    void FrameBegin() override { SystemLog().push_back("earlier begin"); }
    void AfterUpdate() override { SystemLog().push_back("earlier after update"); }
};
class LoggingMaker : public EngineSystem {
public:
    explicit LoggingMaker(Engine& engine) : engine_(engine) {}
    void FrameBegin() override {
        SystemLog().push_back("maker begin");
        // Runs in every frame but creates the system only the first time; later calls return the
        // one that exists.
        engine_.System<EarlierSystem>();
    }
    void AfterUpdate() override { SystemLog().push_back("maker after update"); }

private:
    Engine& engine_;
};

TEST_F(LifecycleTest, ASystemMadeInAHookJoinsFromTheNextHookInItsPlace) {
    SystemLog().clear();
    engine.System<LoggingMaker>();
    engine.Frame(0.01f);
    // The new system missed FrameBegin but already goes ahead of its maker in AfterUpdate. Adding
    // it at the end of the list would not be enough; it has to be placed by priority within the
    // same frame.
    EXPECT_THAT(SystemLog(),
                ElementsAre("maker begin", "earlier after update", "maker after update"));
    SystemLog().clear();
    engine.Frame(0.01f);
    // From the second frame on it leads in both hooks.
    EXPECT_THAT(SystemLog(), ElementsAre("earlier begin", "maker begin", "earlier after update",
                                         "maker after update"));
}

}  // namespace
}  // namespace engine
