#pragma once
// The headless game loop behind the executable: an engine, the start scene, frames at a
// fixed frame time, and optionally a driver script.

#include <functional>

#include "engine/runner/options.h"

namespace engine {

class Engine;

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitBadArguments = 2 };

// Runs until the frame or time limit, the end of the script, or a stop signal. `prepare`
// runs once the engine exists and before the start scene loads (the game names its layers
// and registers script commands there).
int RunGame(const RunOptions& options, const std::function<void(Engine&)>& prepare = nullptr);

// Full command line handling: parse, --help, run. Returns the process exit code.
int RunGameMain(int argc, char** argv, const std::function<void(Engine&)>& prepare = nullptr);

}  // namespace engine
