// How long the player waits: from the start scene to the login screen, headless, on a first
// run (a fresh profile) and on a later one (the settings and offline record already stored),
// which should stay well under 0.2 s of wall time; and the open world's scene with its
// navigation mesh read from the profile's cache, which should stay under 50 ms, beside the
// same scene building its mesh anew.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/nav/navigation.h"
#include "game/test_support/temp_profile.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/ui_window.h"
#include "game/ui/ui_window_enum.h"

namespace tharnvale {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameLimit = 300;

bool AtLoginScreen(engine::Engine& engine) {
    if (engine.scenes().activeScene() != "LoginScene") return false;
    UISingleton* ui = UISingleton::Current();
    const UIWindow* login = ui ? ui->GetWindow(UIWindowEnum::LoginWindow) : nullptr;
    return login && login->isOpen();
}

// Frames run until the login screen is up; false when it never comes.
bool StartToLogin(const engine::EngineOptions& options, std::unique_ptr<engine::Engine>& engine) {
    engine = std::make_unique<engine::Engine>(options);
    if (!engine->scenes().LoadNow("Start")) return false;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
        engine->Frame(kFrame);
        if (AtLoginScreen(*engine)) return true;
    }
    return false;
}

void BM_StartUpToLoginScreen(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const bool storedProfile = state.range(0) == 1;
    auto stored = std::make_unique<testing::TempProfile>();
    if (storedProfile) {
        std::unique_ptr<engine::Engine> first;
        if (!StartToLogin(stored->Options(), first)) state.SkipWithError("no login screen");
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<testing::TempProfile> fresh;
        if (!storedProfile) fresh = std::make_unique<testing::TempProfile>();
        const engine::EngineOptions options = (fresh ? *fresh : *stored).Options();
        std::unique_ptr<engine::Engine> engine;
        state.ResumeTiming();

        const bool reached = StartToLogin(options, engine);

        state.PauseTiming();
        if (!reached) state.SkipWithError("the login screen never came up");
        engine.reset();
        fresh.reset();
        state.ResumeTiming();
        if (!reached) break;
    }
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_StartUpToLoginScreen)
    ->ArgName("stored")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The scene load itself, with the mesh read from the cache (arg 1) or built (arg 0).
void BM_WorldSceneLoad(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const bool cached = state.range(0) == 1;
    testing::TempProfile profile;
    engine::Engine engine(profile.Options());
    engine::Navigation& nav = engine.System<engine::Navigation>();
    if (!engine.scenes().LoadNow("WorldScene") || !nav.hasMesh())
        state.SkipWithError("WorldScene has no navigation mesh");
    const std::filesystem::path cache = profile.path() / "navcache";
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            std::filesystem::remove_all(cache);
            state.ResumeTiming();
        }
        const int builds = nav.stats().builds;
        const int loads = nav.stats().cacheLoads;
        if (!engine.scenes().LoadNow("WorldScene")) {
            state.SkipWithError("WorldScene did not load");
            break;
        }
        const bool asExpected =
            cached ? nav.stats().cacheLoads == loads + 1 : nav.stats().builds == builds + 1;
        if (!asExpected || !nav.hasMesh()) {
            state.SkipWithError(cached ? "the mesh did not come from the cache"
                                       : "the mesh was not built");
            break;
        }
    }
    state.counters["polygons"] = nav.polygonCount();
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_WorldSceneLoad)
    ->ArgName("cached")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tharnvale
