#include <gtest/gtest.h>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_root.h"
#include "game/base/application.h"
#include "game/data/model/meta_item.h"
#include "game/progression/player_entity.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/window_factory.h"
#include "game/ui/windows/inventory_popup.h"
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

namespace tharnvale::testing {
namespace {

// A planted inventory template (tests/data/ui/InventoryPopUp.json): fourteen equipment slots
// and none of the other widgets. Each missing widget is one error naming the window and the
// widget; the slots past the thirteenth are an error naming the template; the rest works.
TEST(InventoryWithAShortTemplate, NamesWhatIsMissingAndShowsTheSlotsItHas) {
    engine::EngineOptions options;
    options.assetsDir = THARNVALE_TEST_DATA;
    engine::Engine engine(options);
    const IApplication::Provider previous =
        IApplication::SetProvider(&QueueOnlyApplication::Instance);
    engine::Log::SetStderr(false);
    engine::SceneObject& root = engine.CreateObject("UIRoot");
    root.AddComponent<engine::UIRoot>();
    UISingleton* ui = root.AddComponent<UISingleton>();
    ui->EnterGameState();
    auto item = std::make_shared<MetaJewerlyObject>(3003);
    item->IconAtlas = "Jewellery";
    item->IconName = "Ironring";
    ItemContainer ring;
    ring.MetaItem = item;
    PlayerEntity::CurrentCharacter.Equiped[8] = ring;

    engine::LogCapture log;
    // Built as the manager builds it; this content lists no windows for the manager.
    auto* window =
        static_cast<InventoryPopUp*>(MakeWindow<InventoryPopUp>(ui->transform(), "InventoryPopUp"));
    ASSERT_NE(window, nullptr) << ::testing::PrintToString(log.texts());
    window->InitWindow();
    window->Open();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error,
                     "InventoryPopUp: the template has 14 equipped slots, more than the 13"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "InventoryPopUp: no such part 'goldLabel' in its template"));
    int goldErrors = 0;
    for (const std::string& line : log.texts())
        goldErrors += line.find("'goldLabel'") != std::string::npos;
    EXPECT_EQ(goldErrors, 1);
    ASSERT_EQ(window->equipedSlots.size(), 14u);
    EXPECT_EQ(window->equipedSlots[8]->GetIcon(), "Ironring");
    EXPECT_TRUE(window->equipedSlots[8]->pressable());
    EXPECT_FALSE(window->equipedSlots[13]->pressable());
    window->ShowEquipedPreview(8);
    window->Close();
    PlayerEntity::CurrentCharacter = CharInfo();
    engine::Log::SetStderr(true);
    IApplication::SetProvider(previous);
}

}  // namespace
}  // namespace tharnvale::testing
