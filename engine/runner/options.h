#pragma once
// Command line of the game's executable.

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RunOptions {
    std::string profileDir;      // empty until resolved: the user's data folder
    std::string databasePath;    // empty: the realtime database file inside the profile
    std::string databaseServer;  // "HOST:PORT" of a shared database server; empty: the file
    std::string roomServer;      // "HOST:PORT" of a shared room server; empty: rooms offline
    std::string serverKeyPath;   // the servers' public key file (their "server.pub")
    std::optional<long long> frames;
    std::optional<double> seconds;
    float frameTime = 1.0f / 60.0f;
    bool frameTimeGiven = false;  // --frame-time was given: a window keeps to it too
    float fixedStep = 0.02f;
    unsigned long long seed = 1;
    std::string scriptPath;
    std::string logPath;
    std::string startScene = "Start";
    std::string assetsDir;  // empty: the assets folder the build knows
    bool quiet = false;
    // Frames paced to the frame time even headless. A headless run with no limit is paced
    // anyway (it would otherwise spin a core); a limited one runs as fast as it can.
    bool realtime = false;
    bool help = false;
    // Desktop window: asked for with --window (or implied by --window-size / --screenshot).
    bool window = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    std::string screenshotPath;  // PNG of the last frame drawn, written when the run ends
};

struct ParsedOptions {
    RunOptions options;
    std::string error;  // one line naming the option; empty when the line was fine
};

ParsedOptions ParseRunOptions(const std::vector<std::string>& args);
std::string RunOptionsUsage(const std::string& program);

}  // namespace engine
