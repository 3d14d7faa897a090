#pragma once
// What the game loop is shown on. Headless, the loop runs frames of the chosen frame time
// as fast as it can; a front end (the desktop window) paces the frames, measures their
// time and may ask the run to stop (its window was closed). The runner makes one, if the
// executable can, right after the engine exists and before the game prepares it, so a
// front end's script commands are there when the script is checked.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
struct RunOptions;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Length of the next frame in seconds: waits for the frame's turn and returns the time
    // since the last one. `fixed` is the frame time a headless run would use.
    virtual float NextFrameTime(float fixed) = 0;
    // Whether NextFrameTime waits for each frame's turn (a window that did not open does not).
    virtual bool paces() const { return true; }
    // The player asked to stop (closed the window).
    virtual bool quitRequested() const = 0;
    // The run is over and the engine still exists (the last screenshot is written here).
    // False, with the cause in *why, when something the run was asked for failed there.
    virtual bool Finish(std::string* why) = 0;
};

using FrontEndFactory = std::function<std::unique_ptr<FrontEnd>(Engine&, const RunOptions&)>;

}  // namespace engine
