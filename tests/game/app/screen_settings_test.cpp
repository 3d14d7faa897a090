/*
 * Checks how stored settings reach the engine's platform state. ComputeScreenPresets turns a
 * native size into four width and height pairs, and ApplyApplicationSettings picks one by
 * LocalConfig.Resolution along with frame rate, skin weights, LOD bias and texture limit. The
 * camera follows later, through a routine that waits for frame ends and starts over on a new
 * apply. The application must be running first, which the fixture sees to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "engine/core/platform.h"
#include "game/app/screen_presets.h"
#include "game/camera_input/camera_processor.h"

namespace tharnvale {
namespace {

using testing::AppTest;
using ::testing::ElementsAre;

TEST(ScreenPresets, SinglePrecisionDivisionsTruncatedTowardZero) {
    struct Case {
        int w, h;
        std::array<int, 4> widths, heights;
    };
    // Both native heights are 1080, so the preset heights agree, while widths grow by 2400 / 1920
    // = 1.25: 854 x 1.25 = 1067.5, cut to 1067.
    const Case cases[] = {
        {1920, 1080, {854, 1136, 1366, 1920}, {480, 639, 768, 1080}},
        {2400, 1080, {1067, 1420, 1707, 2400}, {480, 639, 768, 1080}},
    };
    for (const Case& c : cases) {
        const ScreenPresets presets = ComputeScreenPresets(c.w, c.h);
        EXPECT_EQ(presets.widths, c.widths) << c.w;
        EXPECT_EQ(presets.heights, c.heights) << c.h;
    }
}

class ApplySettingsTest : public AppTest {
protected:
    void SetUp() override { StartApp(); }
    const engine::PlatformState& platform() { return engine.platform(); }
};

TEST_F(ApplySettingsTest, ThePresetSetsTheScreenAndTheTextureLimit) {
    struct Case {
        int resolution;
        int width, height, textureLimit;
    };
    // The clamp works at both ends: 7 acts as preset 3 and -1 as preset 0.
    const Case cases[] = {
        {0, 854, 480, 1},   {2, 1366, 768, 1},
        {3, 1920, 1080, 0}, {7, 1920, 1080, 0},  // a stored value past the presets is clamped
        {-1, 854, 480, 1},
    };
    for (const Case& c : cases) {
        PlayerEntity::LocalConfig.Resolution = c.resolution;
        AppHelper::ApplyApplicationSettings();
        EXPECT_EQ(platform().width, c.width) << c.resolution;
        EXPECT_EQ(platform().height, c.height) << c.resolution;
        EXPECT_TRUE(platform().fullScreen);
        EXPECT_EQ(platform().masterTextureLimit, c.textureLimit) << c.resolution;
    }
}

TEST_F(ApplySettingsTest, FrameRateBoneWeightsAndDetailLevel) {
    struct Case {
        int postProccesing;
        float lodBias;
    };
    PlayerEntity::LocalConfig.CountMaxFps = 30;
    PlayerEntity::LocalConfig.BlendWeight = 2;
    for (const Case& c : {Case{0, 0.7f}, Case{1, 1.0f}, Case{2, 2.0f}}) {
        PlayerEntity::LocalConfig.PostProccesing = c.postProccesing;
        AppHelper::ApplyApplicationSettings();
        EXPECT_FLOAT_EQ(platform().lodBias, c.lodBias) << c.postProccesing;
    }
    EXPECT_EQ(platform().targetFrameRate, 30);
    EXPECT_EQ(platform().skinWeights, 2);
}

TEST_F(ApplySettingsTest, TheCameraReloadsAfterFourFrameEndsAndOnlyForTheLatestApply) {
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    AppHelper::ApplyApplicationSettings();
    // This leaves the first routine one frame end short of reaching the camera.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(camera.reappliedCount(), 0);

    PlayerEntity::LocalConfig.Resolution = 3;
    AppHelper::ApplyApplicationSettings();  // stops the first routine
    EXPECT_EQ(platform().width, 1920);
    // Had the first routine survived, its fourth frame end would fall in this loop, so a count of
    // 0 shows that the wait began again.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(camera.reappliedCount(), 0);
    Frame();
    EXPECT_EQ(camera.reappliedCount(), 1);
    // A further full wait adds nothing: one apply reloads the camera once.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(camera.reappliedCount(), 1);
}

TEST_F(ApplySettingsTest, AfterTheApplicationIsGoneSettingsAreRefusedAndMakeNoNewOne) {
    ASSERT_TRUE(AppHelper::ScreenSizes());
    engine.Destroy(&app->gameObject());
    engine.Frame(kFrame);
    EXPECT_FALSE(AppHelper::ScreenSizes());

    engine::LogCapture log;
    AppHelper::ApplyApplicationSettings();
    EXPECT_TRUE(log.Contains("Application settings applied before the start-up sequence"));
    // Singleton access creates a missing manager on demand, so this makes sure the refused call
    // did not bring the helper back.
    EXPECT_EQ(engine.FindFirst<AppHelper>(), nullptr);
}

TEST_F(ApplySettingsTest, ChangeScreenResolutionUsesTheStoredPreset) {
    PlayerEntity::LocalConfig.Resolution = 1;
    // The stored preset 1 decides the size, not the argument; preset 3 would give 1920 by 1080.
    AppHelper::ChangeScreenResolution(3);
    EXPECT_EQ(platform().width, 1136);
    EXPECT_EQ(platform().height, 639);
}

}  // namespace
}  // namespace tharnvale
