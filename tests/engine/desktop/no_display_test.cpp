// Whether --window may ask SDL for a window, from what the environment names.

#include <gtest/gtest.h>

#include "engine/desktop/desktop_front_end.h"

namespace engine {
namespace {

// An empty reason means the window may be asked for. One non-empty value among the display, the
// Wayland display and the driver is enough, and empty strings count the same as unset ones. A
// screenshot run is let through with none of them.
TEST(NoDisplay, WithoutADisplayServerTheRunGoesHeadlessUnlessAnOffScreenWindowIsWanted) {
    struct Case {
        bool screenshot;
        const char* display;
        const char* wayland;
        const char* driver;
        bool refused;
    };
    const Case cases[] = {
        {false, nullptr, nullptr, nullptr, true},  {false, "", "", "", true},
        {false, ":0", nullptr, nullptr, false},    {false, nullptr, "wayland-0", nullptr, false},
        {false, nullptr, nullptr, "dummy", false}, {true, nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // Null is shown as "-" because adding a null pointer to a std::string is undefined; it
        // also tells the unset row from the empty one.
        SCOPED_TRACE(std::string(c.screenshot ? "screenshot " : "") +
                     (c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-") + " " +
                     (c.driver ? c.driver : "-"));
        const std::string why = NoDisplay(c.screenshot, c.display, c.wayland, c.driver);
        EXPECT_EQ(!why.empty(), c.refused);
        if (c.refused) {
            EXPECT_NE(why.find("DISPLAY"), std::string::npos);
            EXPECT_NE(why.find("WAYLAND_DISPLAY"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace engine
