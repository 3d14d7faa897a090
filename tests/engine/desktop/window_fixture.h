#pragma once
// A window on a virtual display, for tests that look at what was drawn. The test skips,
// saying why, when Xvfb or a GL 3.3 driver is missing. Pixels are read back from the last
// frame; points are in screen pixels from the bottom-left, as the engine counts them.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include "build_paths.h"
#include "engine/core/engine.h"
#include "engine/desktop/desktop.h"
#include "engine/ui/ui_events.h"
#include "virtual_display.h"

namespace engine::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
    // Within `tolerance` of a colour given in 0..1 floats.
    bool Near(const Color& c, int tolerance = 3) const {
        auto close = [&](int v, float f) {
            return std::abs(v - static_cast<int>(std::lround(f * 255))) <= tolerance;
        };
        return close(r, c.r) && close(g, c.g) && close(b, c.b);
    }
    bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb PixelAt(const Image& image, const Vector2& screen) {
    const int x = static_cast<int>(std::floor(screen.x));
    const int y = image.height - 1 - static_cast<int>(std::floor(screen.y));
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {-1, -1, -1};
    const unsigned char* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

class WindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    void SetUp() override {
        std::string why;
        display_ = VirtualDisplay::Start(&why);
        if (!display_) GTEST_SKIP() << why;
        EngineOptions options;
        options.assetsDir = THARNVALE_TEST_DATA;
        engine_ = std::make_unique<Engine>(options);
        engine_->System<UIEvents>();
        desktop_ = &engine_->System<Desktop>();
        DesktopOptions window;
        window.width = kWidth;
        window.height = kHeight;
        window.fontPath = fontPath_;
        if (!desktop_->Open(window, &why))
            GTEST_SKIP() << "no window on " << display_->name() << ": " << why;
    }
    void TearDown() override {
        engine_.reset();
        display_.reset();
    }

    Engine& engine() { return *engine_; }
    Desktop& desktop() { return *desktop_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(1.0f / 60.0f);
    }
    Image Shot() { return desktop_->window()->ReadFrame(); }

    // Pushes a mouse event at a screen point, as the window system would deliver it.
    void PushMouse(Uint32 type, const Vector2& screen) {
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(screen.x);
        const int y = desktop_->window()->height() - static_cast<int>(screen.y);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }

    std::string fontPath_;  // empty: the default font

private:
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<Engine> engine_;
    Desktop* desktop_ = nullptr;
};

}  // namespace engine::testing
