/*
 * Checks that the platform calls refuse or limit bad arguments and leave the recorded state as it
 * was. Stderr logging is a static switch, so it is turned back on after the refused calls.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// The scheme matches in either case, but the address is recorded as it was spelled.
TEST(Application, OpensOnlyWebAddressesAndRecordsThem) {
    Engine engine;
    LogCapture capture;
    Log::SetStderr(false);
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {{"https://tharnvale.example/help", true},
                 {"HTTP://tharnvale.example", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"https://x.example/a b", false},
                 {"https://x.example/\n; rm -rf /", false},
                 {"https://", false},
                 {"", false}};
    for (const Case& c : cases) EXPECT_EQ(Application::OpenURL(c.url), c.opened) << c.url;
    Log::SetStderr(true);
    EXPECT_EQ(
        engine.platform().openedUrls,
        (std::vector<std::string>{"https://tharnvale.example/help", "HTTP://tharnvale.example"}));
}

TEST(Screen, RefusesNonPositiveResolutionsAndKeepsTheLastGoodOne) {
    Engine engine;
    Log::SetStderr(false);
    Screen::SetResolution(1366, 768, true);
    Screen::SetResolution(0, 768, true);
    // This call also asks for windowed mode, so fullScreen() staying true shows that it was
    // refused as a whole.
    Screen::SetResolution(1366, -1, false);
    Log::SetStderr(true);
    EXPECT_EQ(Screen::width(), 1366);
    EXPECT_EQ(Screen::height(), 768);
    EXPECT_TRUE(Screen::fullScreen());
    // 9 is limited to 4, not refused.
    Quality::SetSkinWeights(9);
    EXPECT_EQ(Quality::skinWeights(), 4);
}

}  // namespace
}  // namespace engine
