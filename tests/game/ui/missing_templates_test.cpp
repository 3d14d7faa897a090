#include <gtest/gtest.h>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_root.h"
#include "game/base/application.h"
#include "game/ui/ui_singleton.h"
#include "ui_fixture.h"

namespace tharnvale::testing {
namespace {

// Content without the window templates: each window asked for is named in an error, and the
// state change that wanted the loading fade still goes on, uncovered.
TEST(WindowManagerWithoutTemplates, NamesTheMissingWindowAndStillReportsTheStateChange) {
    engine::EngineOptions options;
    options.assetsDir = THARNVALE_TEST_DATA;
    engine::Engine engine(options);
    const IApplication::Provider previous =
        IApplication::SetProvider(&QueueOnlyApplication::Instance);
    engine::Log::SetStderr(false);
    engine::SceneObject& root = engine.CreateObject("UIRoot");
    root.AddComponent<engine::UIRoot>();
    UISingleton* ui = root.AddComponent<UISingleton>();
    int readies = 0;
    ui->SetOnReady([&] { ++readies; });
    ui->EnterGameState();
    readies = 0;

    engine::LogCapture log;
    EXPECT_EQ(ui->ShowWindow(UIWindowEnum::LoginWindow), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no template for window LoginWindow"));

    ui->Dispose();
    engine.Frame(0.01f);
    EXPECT_EQ(readies, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no loading fade"));
    engine::Log::SetStderr(true);
    IApplication::SetProvider(previous);
}

}  // namespace
}  // namespace tharnvale::testing
