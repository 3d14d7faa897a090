// One frame of 10,000 live tweens: the cost the frame pays for a busy interface and world.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tweens.h"

namespace {

constexpr int kTweens = 10000;

// Durations run from 1 s to 10.999 s, so the tweens turn round in different frames instead of all
// at once. Creating them stays outside the timed loop.
void BM_TweenAdvance10kFloat(benchmark::State& state) {
    engine::Engine engine;
    auto& tweens = engine.System<engine::Tweens>();
    // Sized up front, because each setter writes to its own index through a reference to the
    // vector.
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i)
        tweens.To([&values, i](float v) { values[i] = v; }, 0.0f, 1.0f, 1.0f + 0.001f * i)
            .SetLoops(-1, engine::LoopType::Yoyo);
    for (auto _ : state) {
        // Advances the tween system directly, so the rest of an engine frame is not timed.
        tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenAdvance10kFloat);

// Value type goes by i % 3 and ease by i % 4, so every type meets every ease within 12 tweens:
// number 5 is a colour with OutQuad.
void BM_TweenAdvance10kMixed(benchmark::State& state) {
    using engine::Color;
    using engine::Ease;
    using engine::Vector3;
    engine::Engine engine;
    auto& tweens = engine.System<engine::Tweens>();
    std::vector<float> floats(kTweens);
    std::vector<Vector3> points(kTweens);
    std::vector<Color> colours(kTweens);
    const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack};
    for (int i = 0; i < kTweens; ++i) {
        engine::TweenHandle h;
        switch (i % 3) {
            case 0:
                h = tweens.To([&floats, i](float v) { floats[i] = v; }, 0.0f, 1.0f, 2.0f);
                break;
            case 1:
                h = tweens.To([&points, i](Vector3 v) { points[i] = v; }, Vector3(), Vector3::one(),
                              2.0f);
                break;
            default:
                h = tweens.To([&colours, i](Color c) { colours[i] = c; }, Color::clear(),
                              Color::white(), 2.0f);
                break;
        }
        // Even numbers are unscaled, which pairs Linear and InOutSine with unscaled time, OutQuad
        // and OutBack with scaled.
        h.SetEase(eases[i % 4]).SetLoops(-1).SetUnscaled(i % 2 == 0);
    }
    for (auto _ : state) {
        tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenAdvance10kMixed);

}  // namespace
