// Frame time with a thousand renderers and a full-screen window template: headless, and in
// a window on a virtual display (Xvfb with Mesa's software OpenGL). The difference divided
// by the renderers is the window's drawing cost per renderer.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/desktop/desktop.h"
#include "engine/desktop/virtual_display.h"  // tests/engine/desktop
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_templates.h"

namespace {

constexpr int kRenderers = 1000;
// 1000 renderers in rows of 40 fill 25 rows exactly; another side length could leave the last row
// short.
constexpr int kGridSide = 40;  // 40 x 25 boxes in front of the camera

// Both benchmarks build their engine here, so the scene is the same and a difference in frame time
// comes from the window.
std::unique_ptr<engine::Engine> MakeScene() {
    engine::EngineOptions options;
    options.assetsDir = THARNVALE_TEST_DATA;
    auto e = std::make_unique<engine::Engine>(options);
    e->System<engine::UIEvents>();
    engine::SceneObject& cam = e->CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 10, -30});
    cam.transform().SetRotation(engine::Quaternion::Euler({20, 0, 0}));
    engine::Camera* camera = cam.AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    // One material is shared by all the renderers, so they differ only in mesh and position.
    auto material = std::make_shared<engine::Material>("Paint");
    material->SetMainColor({0.8f, 0.3f, 0.2f, 1});
    const char* shapes[] = {"box", "sphere", "capsule", "cylinder"};
    for (int i = 0; i < kRenderers; ++i) {
        engine::SceneObject& o = e->CreateObject("R" + std::to_string(i));
        // The column centres on x = 0 and the row runs away from the camera. Index 0 lands at x
        // -20, z 0; index 41 at x -19, z 1.5; index 999 at x 19, z 36. The row uses integer
        // division before the cast, which keeps a row on one z.
        o.transform().SetPosition({static_cast<float>(i % kGridSide) - kGridSide / 2.0f, 0,
                                   static_cast<float>(i / kGridSide) * 1.5f});
        engine::MeshRenderer* r = o.AddComponent<engine::MeshRenderer>();
        // The shapes take turns, 250 of each. As 40 is a multiple of 4, a column holds a single
        // shape.
        r->mesh = shapes[i % 4];
        r->SetSharedMaterial(material);
    }
    engine::SceneObject& root = e->CreateObject("UIRoot");
    root.AddComponent<engine::UIRoot>();
    root.AddComponent<engine::UICamera>();
    engine::UICallbackTable table;
    // The actions are empty, so a callback would add next to nothing to the frame.
    table.Add("OnPlay", engine::Action<>([] {}));
    table.Add("OnName", engine::Action<>([] {}));
    e->System<engine::UITemplates>().Build("DesktopWindow", &root.transform(), table);
    return e;
}

void BM_HeadlessFrame(benchmark::State& state) {
    auto e = MakeScene();
    for (auto _ : state) e->Frame(1.0f / 60.0f);
    state.counters["renderers"] = kRenderers;
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_WindowFrame(benchmark::State& state) {
    std::string why;
    auto display = engine::testing::VirtualDisplay::Start(&why);
    // A machine that cannot start the display reports the benchmark as skipped with the reason,
    // instead of failing the whole run.
    if (!display) {
        state.SkipWithError(why.c_str());
        return;
    }
    {
        // The inner block destroys the engine before `display` goes out of scope, on the early
        // return too, so the engine does not outlive the display it draws on.
        auto e = MakeScene();
        engine::Desktop& desktop = e->System<engine::Desktop>();
        engine::DesktopOptions window;
        window.width = 1280;
        window.height = 720;
        if (!desktop.Open(window, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        for (auto _ : state) e->Frame(1.0f / 60.0f);
        // The value per renderer below divides by kRenderers, so it describes drawn renderers only
        // when this counter reads 1000. For example, 600 frames in 3 seconds give 3 / 600000, or 5
        // microseconds.
        state.counters["renderers"] = desktop.renderersDrawn();
        state.counters["widgets"] = desktop.widgetsDrawn();
        // Seconds of frame per renderer drawn.
        state.counters["per_renderer"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * kRenderers,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
