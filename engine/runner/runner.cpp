#include "engine/runner/runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/heap_pages.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/core/scenes.h"
#include "engine/db/sqlite_tree_backend.h"
#include "engine/runner/script.h"
#include "engine/store/profile.h"
#include "engine/store/profile_lock.h"

namespace engine {
namespace {

std::atomic<bool> stopRequested{false};

// Game time is a float sum of frame times, which drifts by far less than this over a run
// but by more than 1e-6: without it "--seconds 2" at 60 frames a second ran 121 frames.
constexpr double kTimeTolerance = 1e-4;

// A run-time failure: one line with its cause, in the log and on the terminal.
int Fail(const RunOptions& options, const std::string& why) {
    Log::Error(why);
    if (options.quiet) std::cerr << "tharnvale: " << why << "\n";
    return kExitFailure;
}

extern "C" void OnStopSignal(int) {
    stopRequested.store(true);
}

struct RunLimits {
    std::optional<long long> frames;
    std::optional<double> seconds;
    bool Reached(const Engine& e) const {
        if (frames && e.time().frameCount >= *frames) return true;
        if (seconds && e.time().unscaledTime + kTimeTolerance >= *seconds) return true;
        return false;
    }
};

}  // namespace

FramePacer::FramePacer(double seconds)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {
}

void FramePacer::Wait() {
    if (period_ <= Clock::duration::zero()) return;
    const Clock::time_point now = Clock::now();
    // A frame that ran long is not made up for by running the next ones back to back.
    next_ = next_ <= now - period_ ? now : next_;
    std::this_thread::sleep_until(next_);
    next_ += period_;
}

namespace {

// The run itself; a failure at the front end's finish (a screenshot not written) is left in
// *finishFailure, as it happens while the run's own result is already on its way out.
int RunChecked(const RunOptions& options, const std::function<void(Engine&)>& prepare,
               const FrontEndFactory& makeFrontEnd, std::string* finishFailure) {
    stopRequested.store(false);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    Log::SetStderr(!options.quiet);
    if (!options.logPath.empty() && !Log::SetFile(options.logPath)) {
        std::cerr << "tharnvale: cannot write the log file " << options.logPath << "\n";
        return kExitFailure;
    }
    struct CloseLog {
        ~CloseLog() { Log::SetFile(""); }
    } closeLog;

    // The script is read and checked before anything starts, so a typo costs nothing.
    std::vector<ScriptLine> script;
    std::string scriptText;
    if (!options.scriptPath.empty()) {
        // A folder opens as a stream on Linux and reads as nothing.
        std::error_code kind;
        std::ifstream in;
        if (std::filesystem::is_regular_file(options.scriptPath, kind))
            in.open(options.scriptPath, std::ios::binary);
        if (!in.is_open()) {
            std::cerr << "tharnvale: cannot read the script " << options.scriptPath << "\n";
            return kExitBadArguments;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        scriptText = buffer.str();
    }

    EngineOptions engineOptions;
    if (!options.assetsDir.empty()) engineOptions.assetsDir = options.assetsDir;
    std::filesystem::path profile = options.profileDir.empty()
                                        ? DefaultProfileDirectory()
                                        : std::filesystem::path(options.profileDir);
    if (profile.empty()) {
        std::cerr << "tharnvale: no profile folder (set HOME or pass --profile DIR)\n";
        return kExitFailure;
    }
    std::error_code ec;
    std::filesystem::create_directories(profile, ec);
    if (ec) {
        std::cerr << "tharnvale: cannot create the profile folder " << profile.string() << ": "
                  << ec.message() << "\n";
        return kExitFailure;
    }
    // One process a profile; the second says so and touches nothing.
    std::string refusal;
    const std::optional<ProfileLock> profileLock = ProfileLock::Acquire(profile, &refusal);
    if (!profileLock) {
        std::cerr << "tharnvale: " << refusal << "\n";
        return kExitFailure;
    }
    if (!options.databasePath.empty() &&
        !db::SqliteTreeBackend::CheckFile(options.databasePath, &refusal)) {
        std::cerr << "tharnvale: " << refusal << "\n";
        return kExitFailure;
    }
    engineOptions.profileDir = profile.string();
    engineOptions.databasePath = options.databasePath;
    engineOptions.databaseServer = options.databaseServer;
    engineOptions.roomServer = options.roomServer;
    engineOptions.serverKeyPath = options.serverKeyPath;
    engineOptions.fixedDeltaTime = options.fixedStep;
    engineOptions.seed = options.seed;

    Engine engine(engineOptions);
    ScriptDriver& driver = engine.System<ScriptDriver>();
    std::unique_ptr<FrontEnd> frontEnd;
    if (options.window) {
        if (makeFrontEnd)
            frontEnd = makeFrontEnd(engine, options);
        else
            Log::Warning("This build has no window; running headless");
    }
    // Whichever way the run ends, the front end sees it while the engine is still there.
    struct FinishFrontEnd {
        FrontEnd* frontEnd;
        std::string* failure;
        ~FinishFrontEnd() {
            if (frontEnd && !frontEnd->Finish(failure) && failure->empty())
                *failure = "the window's last step failed";
        }
    } finishFrontEnd{frontEnd.get(), finishFailure};
    if (prepare) prepare(engine);
    if (!options.scriptPath.empty()) {
        std::string error;
        auto parsed = ScriptDriver::Parse(scriptText, options.scriptPath, &error);
        if (!parsed || !driver.Validate(*parsed, options.scriptPath, &error)) {
            std::cerr << "tharnvale: " << error << "\n";
            return kExitBadArguments;
        }
        script = std::move(*parsed);
    }

    Log::Info("Tharnvale starting: profile " + engineOptions.profileDir);
    std::string error;
    if (!engine.scenes().LoadNow(options.startScene, &error)) return Fail(options, error);

    RunLimits limits{options.frames, options.seconds};
    // A window paces its own frames. Headless, a run with no end would spin a core at
    // hundreds of thousands of frames a second: it keeps to the frame time, as a server does.
    const bool unlimited = !options.frames && !options.seconds && options.scriptPath.empty();
    const bool paced = frontEnd && frontEnd->paces();
    FramePacer pacer(!paced && (options.realtime || unlimited) ? options.frameTime : 0.0);
    auto frame = [&] {
        pacer.Wait();
        engine.Frame(frontEnd ? frontEnd->NextFrameTime(options.frameTime) : options.frameTime);
    };
    auto stopNow = [&] {
        return stopRequested.load() || limits.Reached(engine) ||
               (frontEnd && frontEnd->quitRequested());
    };

    const bool scripted = !options.scriptPath.empty();
    for (const ScriptLine& line : script) {
        if (limits.Reached(engine)) break;
        if (stopRequested.load())
            return Fail(options, "Stopped by a signal before the script finished (at " +
                                     options.scriptPath + ":" + std::to_string(line.number) + ")");
        ScriptStep step = driver.Execute(line);
        if (!step.error.empty()) {
            return Fail(options, "Script failed: " + options.scriptPath + ":" +
                                     std::to_string(line.number) + ": " + step.error);
        }
        if (step.quit) {
            Log::Info("Script asked to quit after " + std::to_string(engine.time().frameCount) +
                      " frames");
            return kExitOk;
        }
        for (long long i = 0; i < step.frames && !stopNow(); ++i) frame();
        if (step.seconds > 0) {
            const double until = engine.time().time + step.seconds;
            while (engine.time().time + kTimeTolerance < until && !stopNow()) frame();
        }
        if (step.until) {
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::duration<double>(step.untilRealSeconds);
            while (!step.until() && !stopNow()) {
                if (step.untilFailed)
                    if (const std::string why = step.untilFailed(); !why.empty())
                        return Fail(options, "Script failed: " + options.scriptPath + ":" +
                                                 std::to_string(line.number) + ": " + why);
                if (std::chrono::steady_clock::now() >= deadline)
                    return Fail(options, "Script failed: " + options.scriptPath + ":" +
                                             std::to_string(line.number) + ": " +
                                             step.untilFailure);
                frame();
            }
        }
    }
    if (scripted && stopRequested.load() && !limits.Reached(engine))
        return Fail(options, "Stopped by a signal before the script finished");
    // A script with no commands is finished before it starts.
    if (scripted && !options.frames && !options.seconds) {
        Log::Info("Script finished after " + std::to_string(engine.time().frameCount) +
                  " frames");
        return kExitOk;
    }
    while (!stopNow()) frame();
    if (frontEnd && frontEnd->quitRequested()) Log::Info("Window closed");
    Log::Info("Tharnvale stopping after " + std::to_string(engine.time().frameCount) + " frames");
    return kExitOk;
}

}  // namespace

int RunGame(const RunOptions& options, const std::function<void(Engine&)>& prepare,
            const FrontEndFactory& makeFrontEnd) {
    std::string finishFailure;
    int result = RunChecked(options, prepare, makeFrontEnd, &finishFailure);
    // Run-time failures found once the run is over still fail it, with their cause.
    if (!finishFailure.empty()) {
        if (result == kExitOk)
            result = Fail(options, finishFailure);
        else
            Log::Error(finishFailure);
    }
    if (result == kExitOk && !options.logPath.empty() && LogFileWriteFailed()) {
        std::cerr << "tharnvale: cannot write the log file " << options.logPath << "\n";
        result = kExitFailure;
    }
    return result;
}

int RunGameMain(int argc, char** argv, const std::function<void(Engine&)>& prepare,
                const FrontEndFactory& frontEnd) {
    // Before the game's objects fill the heap; where it is refused the heap simply stays on
    // small pages.
    KeepHeapOnLargePages();
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = ParseRunOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "tharnvale: " << parsed.error << "\n";
        return kExitBadArguments;
    }
    if (parsed.options.help) {
        std::cout << RunOptionsUsage("tharnvale");
        return kExitOk;
    }
    return RunGame(parsed.options, prepare, frontEnd);
}

}  // namespace engine
