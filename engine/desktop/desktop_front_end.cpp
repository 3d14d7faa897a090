/*
 * Decides whether a run gets a window, paces its frames and writes its screenshots. The
 * constructor sets desktop_ only when Open succeeds, and the other methods take a null desktop_ to
 * mean headless. NextFrameTime is called once per frame and keeps the time of the last one; Finish
 * belongs at the end of the run.
 */
#include "engine/desktop/desktop_front_end.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/desktop/desktop.h"
#include "engine/desktop/desktop_sound.h"
#include "engine/runner/options.h"
#include "engine/runner/script.h"

namespace engine {
namespace {

constexpr int kDefaultFrameRate = 60;

// A variable set to an empty string counts as not set.
bool Set(const char* value) {
    return value && *value;
}

}  // namespace

std::string NoDisplay(bool screenshot, const char* display, const char* waylandDisplay,
                      const char* videoDriver) {
    if (screenshot || Set(display) || Set(waylandDisplay) || Set(videoDriver)) return {};
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

DesktopFrontEnd::DesktopFrontEnd(Engine& engine, const RunOptions& options)
    : engine_(engine),
      screenshotPath_(options.screenshotPath),
      fixedFrames_(options.frameTimeGiven) {
    DesktopOptions desktop;
    desktop.width = options.windowWidth;
    desktop.height = options.windowHeight;
    std::string error = NoDisplay(!screenshotPath_.empty(), std::getenv("DISPLAY"),
                                  std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
    // The Desktop system is asked for only when a display may exist. If its Open then fails, the
    // system stays in the engine without a window and does nothing.
    if (!error.empty())
        Log::Warning("No window: " + error + "; running headless");
    else if (Desktop& system = engine.System<Desktop>(); system.Open(desktop, &error))
        desktop_ = &system;
    else
        Log::Warning("No window: " + error + "; running headless");
    // Sound needs no window: it is heard also when the run falls back to headless.
    OpenDesktopSound(engine);

    // The command captures this, so the front end must live as long as scripts can run it.
    // Headless, the step warns and passes; a failed write fails it.
    engine.System<ScriptDriver>().Register("screenshot", 1, 1, [this](const auto& a) {
        if (!desktop_) {
            Log::Warning("No window: screenshot " + a[0] + " not taken");
            return ScriptStep{};
        }
        std::string why;
        if (!desktop_->Screenshot(a[0], &why))
            return ScriptStep::Fail("screenshot " + a[0] + ": " + why);
        Log::Info("Screenshot written: " + a[0] + " (" +
                  std::to_string(desktop_->renderersDrawn()) + " renderers, " +
                  std::to_string(desktop_->bodiesDrawn()) + " bodies, fewest parts " +
                  std::to_string(desktop_->fewestBodyParts()) + ")");
        return ScriptStep{};
    });
}

float DesktopFrontEnd::NextFrameTime(float fixed) {
    if (!desktop_) return fixed;
    const int rate =
        Quality::targetFrameRate() > 0 ? Quality::targetFrameRate() : kDefaultFrameRate;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // The first call has no earlier frame to measure from, so it returns the nominal length, 1/60
    // s at the default rate.
    if (!started_) {
        started_ = true;
        last_ = Clock::now();
        return fixedFrames_ ? fixed : static_cast<float>(1.0 / rate);
    }
    // At 60 a second, 5 ms of work leaves a sleep of about 11.7 ms; after 40 ms the deadline has
    // passed, there is no sleep and 0.04 is measured.
    std::this_thread::sleep_until(last_ + period);
    const auto now = Clock::now();
    const float measured = std::chrono::duration<float>(now - last_).count();
    // Counted from now and not from last_ + period, so a late frame is not followed by a burst of
    // short ones.
    last_ = now;
    if (fixedFrames_) return fixed;
    return std::min(measured, engine_.time().maximumDeltaTime);
}

bool DesktopFrontEnd::quitRequested() const {
    return desktop_ && desktop_->quitRequested();
}

// False only when a window exists and the picture could not be written.
bool DesktopFrontEnd::Finish(std::string* why) {
    if (screenshotPath_.empty()) return true;
    if (!desktop_) {
        Log::Warning("No window: screenshot " + screenshotPath_ + " not taken");
        return true;
    }
    std::string cause;
    if (desktop_->Screenshot(screenshotPath_, &cause)) {
        Log::Info("Screenshot written: " + screenshotPath_);
        return true;
    }
    if (why) *why = "screenshot " + screenshotPath_ + " not written: " + cause;
    return false;
}

std::unique_ptr<FrontEnd> MakeDesktopFrontEnd(Engine& engine, const RunOptions& options) {
    return std::make_unique<DesktopFrontEnd>(engine, options);
}

}  // namespace engine
