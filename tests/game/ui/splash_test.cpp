/*
 * Checks when the splash screen covers the game and takes touches: for the launch picture, for the
 * timed intro and for a picture that cannot be found. The tests share one fixture that reaches the
 * splash singleton and, where time matters, advance the engine by fixed frames of 0.01 s.
 */
#include <gmock/gmock.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_root.h"
#include "game/ui/windows/splash_screen.h"

namespace tharnvale::testing {
namespace {

class SplashTest : public ::testing::Test {
protected:
    bool TouchTaken() { return engine::UIRaycast(engine, {640.0f, 360.0f}) != nullptr; }
    engine::Engine engine;
    engine::LogCapture log;
    // Members are initialised in the order declared, so the engine and the log capture exist
    // before the singleton is asked for.
    SplashScreen& splash = Singleton<SplashScreen>::Current();
};

TEST_F(SplashTest, LaunchPictureBlocksUntilHidden) {
    EXPECT_FALSE(splash.blocking());
    splash.ShowSplash();
    EXPECT_EQ(splash.picture()->texture(), "SplashScreens/Launch");
    EXPECT_EQ(splash.picture()->size(), engine::Vector2(1920.0f, 1080.0f));
    EXPECT_TRUE(splash.blocking());
    EXPECT_TRUE(TouchTaken());
    splash.HideCurrent();
    EXPECT_FALSE(splash.blocking());
    EXPECT_FALSE(TouchTaken());
    EXPECT_EQ(splash.picture()->texture(), "");
}

TEST_F(SplashTest, IntroShowsTwoPicturesGreyToWhiteThenHidesItself) {
    splash.ShowIntro();
    EXPECT_EQ(splash.picture()->texture(), "SplashScreens/QuorvexUI");
    engine.Frame(0.01f);
    EXPECT_NEAR(splash.picture()->color().r, 0.5f, 0.01f);
    // With the frame above this makes 4.01 s: the first picture is still up and almost white, so
    // the change to the second falls between here and 4.31 s.
    for (int i = 0; i < 400; ++i) engine.Frame(0.01f);
    EXPECT_EQ(splash.picture()->texture(), "SplashScreens/QuorvexUI");
    EXPECT_GT(splash.picture()->color().r, 0.95f);
    for (int i = 0; i < 30; ++i) engine.Frame(0.01f);  // 4.31 s
    EXPECT_EQ(splash.picture()->texture(), "SplashScreens/IlmoUI");
    EXPECT_TRUE(splash.blocking());
    for (int i = 0; i < 120; ++i) engine.Frame(0.01f);  // 5.51 s
    EXPECT_FALSE(splash.blocking());
}

TEST_F(SplashTest, AMissingPictureIsNamedAndBlocksNothing) {
    splash.ShowSplash("Nowhere");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SplashScreens/Nowhere"));
    EXPECT_FALSE(splash.blocking());
    EXPECT_FALSE(TouchTaken());
}

}  // namespace
}  // namespace tharnvale::testing
