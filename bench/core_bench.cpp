// Cost of the frame loop itself: hooks of many components and routines resumed per step.

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

using namespace engine;

struct Mover : Component {
    float speed = 1.0f;
    // Writes the transform on each call, so the measured frame includes the cost of a position
    // change per object as well as the hook call.
    void Update() override {
        Transform& t = transform();
        t.SetLocalPosition(t.localPosition() + Vector3(speed * 0.001f, 0, 0));
    }
};
struct Ticker : Component {
    int ticks = 0;
    void FixedUpdate() override { ++ticks; }
};
struct Follower : Component {
    float sum = 0;
    void LateUpdate() override { sum += transform().localPosition().x; }
};

void CoreFrameWith1000ObjectsOf3Components(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = engine.CreateObject("o");
        o.AddComponent<Mover>();
        o.AddComponent<Ticker>();
        o.AddComponent<Follower>();
    }
    // This frame runs outside the timed loop, so what the engine does only once for 3000 new
    // components stays out of the result.
    engine.Frame(0.02f);
    for (auto _ : state) engine.Frame(0.02f);  // one physics step per frame
    // Three components on each of 1000 objects make 3000 items per iteration, so the rate reads as
    // components, not objects, per second.
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(CoreFrameWith1000ObjectsOf3Components);

// The loop has no exit: a resumed routine adds one to the shared counter and waits again, so all
// 100000 stay alive for the whole measurement.
Routine WaitSteps(int* counter) {
    for (;;) {
        co_await FixedStep();
        ++*counter;
    }
}

void CoreResume100kRoutinesWaitingForAPhysicsStep(benchmark::State& state) {
    Engine engine;
    struct Host : Component {};
    Host* host = engine.CreateObject("host").AddComponent<Host>();
    int counter = 0;
    for (int i = 0; i < 100000; ++i) host->StartRoutine(WaitSteps(&counter));
    engine.Frame(0.02f);
    for (auto _ : state) engine.Frame(0.02f);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(CoreResume100kRoutinesWaitingForAPhysicsStep)->Unit(benchmark::kMillisecond);

}  // namespace
