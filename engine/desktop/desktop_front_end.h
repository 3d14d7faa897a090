#pragma once
// The runner's front end for `tharnvale --window`: opens the window (or says in one line
// why it cannot and lets the run go on headless), paces frames to the target frame rate
// (Quality's, else 60 a second) and hands the game the measured frame time, capped at the
// engine's maximum delta time as a headless frame would be; with --frame-time given, each
// frame is that long in the game whatever it took, so a window's run is as deterministic
// as a headless one (the window tests' pictures). The mixer is heard through
// SDL2_mixer (desktop_sound.h), window or not. It adds the script command
//   screenshot FILE     writes a PNG of the last frame drawn (headless: says it cannot)
// and writes --screenshot FILE when the run ends.

#include <chrono>
#include <memory>
#include <string>

#include "engine/runner/front_end.h"

namespace engine {

class Desktop;
class Engine;
struct RunOptions;

class DesktopFrontEnd : public FrontEnd {
public:
    DesktopFrontEnd(Engine& engine, const RunOptions& options);

    float NextFrameTime(float fixed) override;
    bool quitRequested() const override;
    bool paces() const override { return desktop_ != nullptr; }
    bool Finish(std::string* why) override;
    bool windowed() const { return desktop_ != nullptr; }

private:
    using Clock = std::chrono::steady_clock;
    Engine& engine_;
    Desktop* desktop_ = nullptr;  // the engine's, while the window is open
    std::string screenshotPath_;
    bool fixedFrames_ = false;
    Clock::time_point last_;
    bool started_ = false;
};

// Why a window cannot be had here, or empty when SDL may try: with neither DISPLAY nor
// WAYLAND_DISPLAY set SDL would open an off-screen window and pace frames nobody sees. A
// screenshot wants that off-screen window, and a video driver named in SDL_VIDEODRIVER is
// SDL's to try. Each argument is the variable's value, null when it is not set.
std::string NoDisplay(bool screenshot, const char* display, const char* waylandDisplay,
                      const char* videoDriver);

// For RunGame / RunGameMain.
std::unique_ptr<FrontEnd> MakeDesktopFrontEnd(Engine& engine, const RunOptions& options);

}  // namespace engine
