// 500 animators with 4 layers each, updated for one frame: the cost of the characters of a
// busy scene. Parameters change every frame so transitions keep firing.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using Json = nlohmann::json;

// Four layers of four looping states; each state leaves on a float and int test or on a
// trigger at an exit time, and the base layer carries root motion and two clip events.
Json Controller() {
    // The controller is assembled as JSON text from the inside out, states first and then layers,
    // and parsed once at the end.
    std::string layers;
    for (int l = 0; l < 4; ++l) {
        std::string states;
        for (int s = 0; s < 4; ++s) {
            // The states form a ring: S0 leads to S1, and S3 wraps round to S0.
            const std::string next = "S" + std::to_string((s + 1) % 4);
            // Lengths grow with the index, 0.5, 0.75, 1.0 and 1.25, so the states don't all loop
            // in step. The object's closing brace is left off here so that more keys can still be
            // appended.
            std::string state = R"({"name": "S)" + std::to_string(s) + R"(", "tag": ")" +
                                (s % 2 ? "Movement" : "ONFIRE") + R"(", "loop": true, "length": )" +
                                std::to_string(0.5 + 0.25 * s) + R"(, "transitions": [
                {"to": ")" + next +
                                R"(", "duration": 0.1, "conditions": [
                    {"parameter": "Speed", "mode": "Greater", "threshold": 0.5},
                    {"parameter": "State", "mode": "Equals", "threshold": )" +
                                std::to_string(s) + R"(}]},
                {"to": ")" + next +
                                R"(", "exitTime": 0.9, "duration": 0.05,
                 "conditions": [{"parameter": "Attack", "mode": "If"}]}])";
            // Only the base layer gets these keys, which go in before the brace that the next
            // statement adds.
            if (l == 0)
                state += R"(, "rootMotion": {"z": [[0, 0], [1, 1.5]]},
                    "events": [{"name": "StepR", "time": 0.25}, {"name": "StepL", "time": 0.75}])";
            states += (s ? ", " : "") + state + "}";
        }
        layers += (l ? ", " : "") + std::string(R"({"name": "Layer)") + std::to_string(l) +
                  R"(", "weight": 1, "ikPass": )" + (l == 0 ? "true" : "false") +
                  R"(, "states": [)" + states + "]}";
    }
    return Json::parse(R"({"parameters": [{"name": "Speed", "type": "Float"},
        {"name": "State", "type": "Int"}, {"name": "Attack", "type": "Trigger"}],
        "layers": [)" + layers +
                       "]}");
}

void BM_Anim500AnimatorsFourLayersOneFrame(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Engine world;
    std::string error;
    // One controller is built and handed to all the animators, so its parsing stays out of the
    // timed loop.
    auto controller =
        AnimatorController::FromJson(Controller(), "bench", "animators/bench.json", &error);
    if (!controller) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Animator*> animators;
    int heard = 0;
    for (int i = 0; i < 500; ++i) {
        engine::SceneObject& o = world.CreateObject("Body " + std::to_string(i));
        Animator* a = o.AddComponent<Animator>();
        a->SetRuntimeAnimatorController(controller);
        a->applyRootMotion = true;
        // Counting the events gives each animator a listener to call, so delivery is part of the
        // measured cost.
        a->onAnimationEvent += [&heard](const std::string&) { ++heard; };
        animators.push_back(a);
    }
    // The names are hashed once, so the loop pays for setting parameters and not for hashing
    // strings.
    static const int kSpeed = Animator::StringToHash("Speed");
    static const int kState = Animator::StringToHash("State");
    static const int kAttack = Animator::StringToHash("Attack");
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < animators.size(); ++i) {
            Animator* a = animators[i];
            // Adding the index to the frame puts neighbouring animators at different points of the
            // cycle. In frame 1, animator 5 gets Speed 0.6 and State 2 and no trigger; in frame 2
            // its sum is 7, so Attack is set. State runs through 0 to 3, the thresholds the
            // controller tests, and 71 or 72 of the 500 animators are triggered each frame.
            a->SetFloat(kSpeed, static_cast<float>((frame + i) % 10) / 10.0f, 0.35f, 1.0f / 60.0f);
            a->SetInteger(kState, static_cast<int>((frame + i) % 4));
            if ((frame + i) % 7 == 0) a->SetTrigger(kAttack);
        }
        // The parameters are written before the step, so this frame's update already sees them.
        world.Frame(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(heard);
    // An item is one animator's frame, so the 500 must follow the count created above.
    state.SetItemsProcessed(state.iterations() * 500);
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_Anim500AnimatorsFourLayersOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
