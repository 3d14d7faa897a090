#pragma once
// The game loop behind the executable: an engine, the start scene, frames at a fixed frame
// time (or, with a front end such as the desktop window, at its measured pace), and
// optionally a driver script.

#include <chrono>
#include <functional>

#include "engine/runner/front_end.h"
#include "engine/runner/options.h"

namespace engine {

class Engine;

// Keeps frames to a period of real time: each Wait returns one period after the last one
// did (at once after a frame that ran longer). A period of 0 never waits.
class FramePacer {
public:
    explicit FramePacer(double seconds);
    void Wait();

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period_;
    Clock::time_point next_{};
};

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitBadArguments = 2 };

// Runs until the frame or time limit, the end of the script, or a stop signal. `prepare`
// runs once the engine exists and before the start scene loads (the game names its layers
// and registers script commands there).
// `frontEnd`, when given, is asked for a front end only when the options want a window;
// without one such a run says so and stays headless.
int RunGame(const RunOptions& options, const std::function<void(Engine&)>& prepare = nullptr,
            const FrontEndFactory& frontEnd = nullptr);

// Full command line handling: parse, --help, run. Returns the process exit code.
int RunGameMain(int argc, char** argv, const std::function<void(Engine&)>& prepare = nullptr,
                const FrontEndFactory& frontEnd = nullptr);

}  // namespace engine
