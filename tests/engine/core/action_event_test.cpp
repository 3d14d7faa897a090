#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/event.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnHit(int n) { log->push_back(name + std::to_string(n)); }
    void Other(int) {}
};

struct Base {
    virtual ~Base() = default;
    virtual void Ping() {}
};
struct Derived : Base {};

TEST(Action, BoundActionsCompareByObjectAndOperation) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    EXPECT_EQ(Bind(&a, &Listener::OnHit), Bind(&a, &Listener::OnHit));
    EXPECT_FALSE(Bind(&a, &Listener::OnHit) == Bind(&b, &Listener::OnHit));
    EXPECT_FALSE(Bind(&a, &Listener::OnHit) == Bind(&a, &Listener::Other));
    Derived d;
    EXPECT_EQ(Bind(&d, &Base::Ping), Action<>::Bind(&d, &Base::Ping));

    Action<int> lambda = [](int) {};
    Action<int> copy = lambda;
    Action<int> sameCode = [](int) {};
    EXPECT_EQ(lambda, copy);
    EXPECT_FALSE(lambda == sameCode);
    EXPECT_FALSE(lambda == Bind(&a, &Listener::OnHit));
    EXPECT_EQ(Action<int>(), Action<int>(nullptr));
    Action<int>()(3);  // a null action does nothing
}

TEST(Action, BoundToADestroyedComponentDoesNothing) {
    struct Counter : Component {
        int* hits = nullptr;
        void Hit() { ++*hits; }
    };
    Engine engine;
    int hits = 0;
    auto* c = engine.CreateObject("o").AddComponent<Counter>();
    c->hits = &hits;
    Action<> act = Bind(c, &Counter::Hit);
    act();
    engine.Destroy(&c->gameObject());
    act();
    EXPECT_EQ(hits, 1);
}

TEST(Event, SubscribeRemovesAnEqualActionFirst) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> e;
    e += Bind(&a, &Listener::OnHit);
    e += Bind(&b, &Listener::OnHit);
    e += Bind(&a, &Listener::OnHit);  // moves a to the end rather than adding it twice
    e.Raise(1);
    EXPECT_THAT(log, ElementsAre("b1", "a1"));
    e -= Bind(&b, &Listener::OnHit);
    log.clear();
    e.Raise(2);
    EXPECT_THAT(log, ElementsAre("a2"));
    Event<int>().Raise(3);  // no subscriber: nothing happens
}

TEST(Event, RaiseUsesASnapshotSoChangesDuringARaiseAreSafe) {
    std::vector<std::string> log;
    Event<> e;
    Action<> second = [&] { log.push_back("second"); };
    Action<> late = [&] { log.push_back("late"); };
    Action<> first;
    first = [&] {
        log.push_back("first");
        e -= first;   // removing itself
        e -= second;  // and one that is still to come in this raise
        e += late;    // added during the raise: runs from the next raise on
    };
    e += first;
    e += second;
    e.Raise();
    EXPECT_THAT(log, ElementsAre("first", "second"));
    log.clear();
    e.Raise();
    EXPECT_THAT(log, ElementsAre("late"));
}

// The listeners run where they are: a raise copies none of them (a copy of a listener that
// holds state costs an allocation, and IK raises an event for every character every frame).
TEST(Event, RaisesCopyNoListenerAndACopiedEventKeepsItsOwnList) {
    struct Counted {
        int* copies;
        int* calls;
        Counted(int* c, int* k) : copies(c), calls(k) {}
        Counted(const Counted& o) : copies(o.copies), calls(o.calls) { ++*copies; }
        void operator()() const { ++*calls; }
    };
    int copies = 0, calls = 0;
    Event<> e;
    e += Action<>(Counted(&copies, &calls));
    const int afterSubscribe = copies;
    for (int i = 0; i < 3; ++i) e.Raise();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(copies, afterSubscribe);

    Event<> copy = e;
    Action<> extra = [&] { calls += 100; };
    copy += extra;
    e.Raise();
    EXPECT_EQ(calls, 4);  // the original did not gain the copy's listener
    copy.Raise();
    EXPECT_EQ(calls, 105);
    e.Clear();
    EXPECT_EQ(copy.Count(), 2u);
}

}  // namespace
}  // namespace engine
