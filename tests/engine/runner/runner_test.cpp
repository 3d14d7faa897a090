/*
 * Drives the game runner inside the test process, from argument lists and script text to exit
 * codes, and checks what users would see. The parsing tests look at returned values and error
 * text; the run tests fill a fixture's options, call RunGame and judge it by its exit code, the
 * log file read back afterwards and captured stderr. Those runs share a temporary folder within a
 * test, so tests that loop over cases must reset options and remove old logs themselves. The last
 * test skips the runner and steps an Engine directly to bound its physics work.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "build_paths.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/runner/options.h"
#include "engine/runner/runner.h"
#include "engine/runner/script.h"
#include "engine/store/profile_lock.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

// Also serves the script value table further down, where args holds a single script line instead
// of command-line words.
struct OptionCase {
    std::vector<std::string> args;
    std::string error;  // fragment of the expected error; empty when the line is fine
};

class RunOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RunOptionsTest, ParsesOrNamesTheBadOption) {
    ParsedOptions parsed = ParseRunOptions(GetParam().args);
    // An empty fragment can't go through HasSubstr, because an empty string is found in any text
    // and a wrongly refused line would pass. So a good line has to match the empty error exactly.
    if (GetParam().error.empty())
        EXPECT_EQ(parsed.error, "");
    else
        EXPECT_THAT(parsed.error, HasSubstr(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RunOptionsTest,
    ::testing::Values(
        OptionCase{{}, ""}, OptionCase{{"--frames", "10", "--seed", "7"}, ""},
        OptionCase{{"--seconds", "2.5", "--frame-time", "0.02", "--fixed-step", "0.01"}, ""},
        OptionCase{{"--frames"}, "--frames needs"}, OptionCase{{"--frames", "-3"}, "--frames"},
        OptionCase{{"--frames", "3.5"}, "--frames"}, OptionCase{{"--seconds", "2,5"}, "--seconds"},
        OptionCase{{"--frame-time", "0"}, "--frame-time"},
        OptionCase{{"--frame-time", "1e-300"}, "--frame-time: '1e-300' is shorter than"},
        OptionCase{{"--frame-time", "0.00005"}, "--frame-time"},
        OptionCase{{"--frame-time", "0.0001"}, ""},
        OptionCase{{"--fixed-step", "1e-40"}, "--fixed-step: '1e-40' is shorter than"},
        OptionCase{{"--fixed-step", "1e-300"}, "--fixed-step"},
        OptionCase{{"--fixed-step", "1e-9"}, "--fixed-step"},
        OptionCase{{"--fixed-step", "0.0001"}, ""},
        OptionCase{{"--fixed-step", "nan"}, "--fixed-step"}, OptionCase{{"--profile"}, "--profile"},
        OptionCase{{"--script", ""}, "--script"}, OptionCase{{"--realtime", "--frames", "3"}, ""},
        OptionCase{{"--jump"}, "unknown option --jump"},
        OptionCase{{"--database-server", "db.example:7000", "--server-key", "k.pub"}, ""},
        OptionCase{{"--database-server", "db.example:7000"}, "needs --server-key"},
        OptionCase{{"--database-server", "db.example"}, "is not HOST:PORT"},
        OptionCase{{"--database-server", "db.example:0", "--server-key", "k"}, "is not HOST:PORT"},
        OptionCase{{"--database-server", "db.example:70000", "--server-key", "k"},
                   "is not HOST:PORT"},
        OptionCase{{"--database-server", "h:1", "--server-key", "k", "--database", "f"},
                   "exclude each other"},
        OptionCase{{"--room-server", "rooms.example:7001", "--server-key", "k.pub"}, ""},
        OptionCase{{"--room-server", "rooms.example:7001"}, "--room-server needs --server-key"},
        OptionCase{{"--room-server", "rooms.example"}, "--room-server: 'rooms.example' is not"},
        OptionCase{{"--room-server"}, "--room-server needs"}));

TEST(RunOptions, ValuesLandInTheirFields) {
    ParsedOptions p =
        ParseRunOptions({"--frames", "12", "--seconds", "3", "--frame-time", "0.05", "--seed", "99",
                         "--profile", "/tmp/p", "--log", "l.txt", "--script", "s.txt",
                         "--room-server", "rooms.example:7001", "--server-key", "k.pub"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.frames, 12);
    EXPECT_EQ(p.options.seconds, 3.0);
    // 0.05 has no exact float form, so this compares within a few rounding steps; 3.0 above is
    // exact and can be compared directly.
    EXPECT_FLOAT_EQ(p.options.frameTime, 0.05f);
    EXPECT_EQ(p.options.seed, 99u);
    EXPECT_EQ(p.options.profileDir, "/tmp/p");
    EXPECT_EQ(p.options.logPath, "l.txt");
    EXPECT_EQ(p.options.scriptPath, "s.txt");
    EXPECT_EQ(p.options.roomServer, "rooms.example:7001");
    EXPECT_EQ(p.options.serverKeyPath, "k.pub");
}

TEST(ScriptParse, WordsQuotesCommentsAndLineNumbers) {
    std::string error;
    // One text covers the word rules: a carriage return before the newline is dropped, a run of
    // spaces or a tab separates words once, a # outside quotes starts a comment, and \" inside
    // quotes gives a plain quote.
    auto lines = ScriptDriver::Parse(
        "# title\n\nlog \"two words\" # trailing\r\nkey  down\tSpace\n"
        "expect-log \"say \\\"hi\\\"\"\n",
        "s.txt", &error);
    ASSERT_TRUE(lines) << error;
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].number, 3);
    EXPECT_EQ((*lines)[0].words, (std::vector<std::string>{"log", "two words"}));
    EXPECT_EQ((*lines)[1].words, (std::vector<std::string>{"key", "down", "Space"}));
    EXPECT_EQ((*lines)[2].words, (std::vector<std::string>{"expect-log", "say \"hi\""}));
    // A quote still open at the end of its line fails the whole parse and gives no lines, with the
    // file name and line number in the error.
    EXPECT_FALSE(ScriptDriver::Parse("log \"open\n", "s.txt", &error));
    EXPECT_EQ(error, "s.txt:1: unclosed quote");
}

// Parse only splits words, so a made-up command gets through it; knowing command names and
// argument counts is Validate's job, which needs a driver from an engine.
TEST(ScriptValidate, UnknownCommandsAndArgumentCountsAreCaughtBeforeRunning) {
    Engine engine;
    ScriptDriver& driver = engine.System<ScriptDriver>();
    std::string error;
    auto lines = ScriptDriver::Parse("frames 1\njump 3\n", "s.txt", &error);
    EXPECT_FALSE(driver.Validate(*lines, "s.txt", &error));
    EXPECT_EQ(error, "s.txt:2: unknown command 'jump'");
    lines = ScriptDriver::Parse("key down\n", "s.txt", &error);
    EXPECT_FALSE(driver.Validate(*lines, "s.txt", &error));
    EXPECT_THAT(error, HasSubstr("s.txt:1: 'key' takes 2 arguments, got 1"));
}

// Gives a test a fresh folder and options for a quiet run of the empty scene. Frame limits, log
// and script are left for the test to set, and changes to options last until the test ends.
class RunGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own: two checkouts running their tests at once never share one.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tharnvale-runner-XXXXXX").string();
        // mkdtemp replaces the six X's in place and creates the folder, so it needs a writable
        // buffer, and the final name can be read from pattern only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        dir = pattern;
        // Only names the profile folder without creating it. A test that needs it to exist before
        // the run has to create it.
        options.profileDir = (dir / "profile").string();
        options.assetsDir = THARNVALE_TEST_DATA;
        options.startScene = "Empty";
        options.quiet = true;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Writes to the same script.txt on each call, so a path returned earlier leads to the newest
    // text. The temporary stream closes at the end of its statement, which puts the text on disk
    // before RunGame opens it.
    std::string Script(const std::string& text) {
        auto p = dir / "script.txt";
        std::ofstream(p) << text;
        return p.string();
    }
    std::filesystem::path dir;
    RunOptions options;
};

TEST_F(RunGameTest, FramesLimitAndLogFile) {
    options.frames = 3;
    options.logPath = (dir / "run.log").string();
    EXPECT_EQ(RunGame(options), kExitOk);
    // Read only after RunGame has returned, when the run has finished writing. The empty braces
    // stand for the end-of-stream iterator, so the whole file is taken.
    std::ifstream in(options.logPath);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(all, HasSubstr("stopping after 3 frames"));
}

// A log file that takes no line is a run-time failure with its cause, not a silent success.
TEST_F(RunGameTest, ALogFileEveryWriteToWhichFailsEndsTheRunWithFailure) {
    // /dev/full is a Linux device that opens normally but fails writes with "no space left", so
    // the error can only show up when lines are written, not when the log is opened.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    options.frames = 3;
    options.logPath = "/dev/full";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(options), kExitFailure);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("cannot write the log file /dev/full"));
}

// One process a profile: a second one on the same folder says so and touches nothing.
TEST_F(RunGameTest, ASecondRunOnAProfileInUseIsRefused) {
    std::filesystem::create_directories(options.profileDir);
    std::string error;
    // The holder and the refused run are in the same process, so the lock has to conflict within
    // one process too. POSIX record locks taken with fcntl would not, as they belong to the
    // process as a whole.
    auto held = ProfileLock::Acquire(options.profileDir, &error);
    ASSERT_TRUE(held) << error;
    options.frames = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(options), kExitFailure);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("is in use by another Tharnvale process"));
    // Dropping the holder frees the profile. The same options then succeed, which proves the
    // refusal came from the lock and left nothing behind that blocks later runs.
    held.reset();
    EXPECT_EQ(RunGame(options), kExitOk);
}

TEST_F(RunGameTest, SecondsLimitRunsExactlyThatManyFrames) {
    // 2.0 s at 60 frames a second is 120 frames. 1/60 is not exact as a float, so a limit that
    // adds up rounded frame times carelessly could stop at 119 or 121.
    options.seconds = 2.0;
    options.frameTime = 1.0f / 60.0f;
    options.logPath = (dir / "run.log").string();
    EXPECT_EQ(RunGame(options), kExitOk);
    std::ifstream in(options.logPath);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(all, HasSubstr("stopping after 120 frames"));
}

TEST_F(RunGameTest, ScriptChecksPassOrFailWithExitCodes) {
    // expect-log looks at what has been logged by then, so the log line must come before it. A
    // failed check while running gives kExitFailure, while a script that can't be read or
    // validated gives kExitBadArguments.
    options.scriptPath = Script("log \"hello there\"\nwait 0.1\nexpect-log hello\n");
    EXPECT_EQ(RunGame(options), kExitOk);
    options.scriptPath = Script("expect-log \"never written\"\n");
    EXPECT_EQ(RunGame(options), kExitFailure);
    options.scriptPath = Script("teleport\n");
    EXPECT_EQ(RunGame(options), kExitBadArguments);
    options.scriptPath = (dir / "missing.txt").string();
    EXPECT_EQ(RunGame(options), kExitBadArguments);
}

TEST_F(RunGameTest, ScriptInputReachesTheGameForOneFrameEdges) {
    // Records the key state in a fixed order within an update: down, held, up. An edge seen in two
    // frames would add a second entry to the list.
    struct Probe : Component {
        std::vector<std::string>* seen = nullptr;
        void Update() override {
            Input& in = Input::Current();
            if (in.GetKeyDown("Space")) seen->push_back("down");
            if (in.GetKey("Space")) seen->push_back("held");
            if (in.GetKeyUp("Space")) seen->push_back("up");
        }
    };
    std::vector<std::string> seen;
    options.scriptPath = Script("key tap Space\nframes 2\n");
    // Runs before the start scene loads, and seen must be set here because Update writes through
    // it without a null check.
    auto prepare = [&](Engine& e) {
        SceneObject& probe = e.CreateObject("probe");
        probe.SetPersistent(true);  // outlives the start scene's load
        probe.AddComponent<Probe>()->seen = &seen;
    };
    EXPECT_EQ(RunGame(options, prepare), kExitOk);
    // The exact list means one press edge, one frame held and one release; a tap that kept the key
    // down for another frame would give "held" twice.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "held", "up"}));
}

// Guards repeatable runs: a wall-clock time or unseeded random value in a log line would make the
// two texts differ.
TEST_F(RunGameTest, TwoRunsOfTheSameScriptWriteTheSameLog) {
    options.scriptPath = Script("frames 3\nlog \"mid\"\nwait 0.5\nscene Empty\nframes 2\n");
    std::string logs[2];
    for (std::string& text : logs) {
        // Both runs use the same path and start without the file, so neither the name nor lines
        // left by the first run can make a difference.
        options.logPath = (dir / "run.log").string();
        std::filesystem::remove(options.logPath);
        ASSERT_EQ(RunGame(options), kExitOk);
        std::ifstream in(options.logPath);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Without this, two empty logs would compare equal and the test would pass without having
    // checked anything.
    EXPECT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
}

// The scene name is only looked up once the run is under way, so it ends with kExitFailure and not
// kExitBadArguments.
TEST_F(RunGameTest, MissingStartSceneIsARuntimeFailure) {
    options.startScene = "NoSuchScene";
    EXPECT_EQ(RunGame(options), kExitFailure);
}

TEST_F(RunGameTest, ScriptValuesAreCheckedBeforeTheGameStarts) {
    // The upper bounds are tested just past their edge: 86400.5 s against a limit of 86400, and
    // 100000001 frames, where the stop signal test below runs 100000000. 9223372036854775807 is
    // the largest signed 64-bit value, so it parses as a number and must be caught by the range
    // check.
    const OptionCase cases[] = {
        {{"frames -1"}, "script.txt:2: frames needs a whole number >= 0, got '-1'"},
        {{"frames lots"}, "script.txt:2: frames needs"},
        {{"wait nan"}, "script.txt:2: wait needs seconds >= 0, got 'nan'"},
        {{"wait NaN"}, "script.txt:2: wait needs"},
        {{"wait -0.5"}, "script.txt:2: wait needs"},
        {{"axis Horizontal left"}, "script.txt:2: axis needs a number"},
        {{"mouse down 5"}, "script.txt:2: mouse buttons are 0, 1 and 2"},
        {{"touch begin 0 10"}, "script.txt:2: touch takes"},
        {{"key press Space"}, "script.txt:2: key takes down, up or tap"},
        {{"wait-log hello 0"}, "script.txt:2: wait-log needs real seconds > 0, got '0'"},
        {{"wait 1e30"}, "script.txt:2: wait needs seconds >= 0, got '1e30' (at most 86400"},
        {{"wait 86400.5"}, "script.txt:2: wait needs seconds"},
        {{"frames 9223372036854775807"}, "script.txt:2: frames needs a whole number >= 0"},
        {{"frames 100000001"}, "script.txt:2: frames needs"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.args[0]);
        options.logPath = (dir / "run.log").string();
        std::filesystem::remove(options.logPath);
        options.scriptPath = Script("log started\n" + c.args[0] + "\n");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(options), kExitBadArguments);
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.error));
        // If the refused run made no log file, the stream fails to open and log stays empty, which
        // also satisfies the check below.
        std::ifstream in(options.logPath);
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_THAT(log, ::testing::Not(HasSubstr("started")));  // nothing ran
    }
}

// An answer from another thread arrives after a delay no frame count can promise.
TEST_F(RunGameTest, WaitLogRunsFramesUntilTheLineComesOrFailsAtItsLimit) {
    // Logs from a second thread while RunGame occupies this one, so the wait has to notice lines
    // that no script command wrote.
    std::thread answer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Log::Info("late answer arrived");
    });
    // The 20 is a limit in real seconds, not a delay: the wait ends once the line appears, after
    // about 0.2 s, and quit then ends the run.
    options.scriptPath = Script("wait-log \"late answer\" 20\nquit\n");
    EXPECT_EQ(RunGame(options), kExitOk);
    // Must be reached even if the run failed, hence EXPECT and not ASSERT above: destroying a
    // thread that is still joinable terminates the program.
    answer.join();

    options.scriptPath = Script("wait-log \"never written\" 0.2\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(options), kExitFailure);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("script.txt:1: no log line contained \"never written\" within 0.2 s"));
}

// A second wait for the same text is a wait for the second line: a script back in the lobby
// must not pass on the line it saw when it first got there.
TEST_F(RunGameTest, AWaitLogDoesNotEndOnALineAnEarlierWaitEndedOn) {
    struct Case {
        const char* name;
        std::string script;
        int exit;
    };
    // In the first case the single line satisfies the first wait, so the second finds nothing new
    // and fails after 0.2 s. In the last case the same line serves two waits, because what has
    // been used up is remembered for each text and not for the line as a whole.
    const Case cases[] = {
        {"once logged, waited twice",
         "log \"in the lobby\"\nwait-log lobby 5\nwait-log lobby 0.2\n", kExitFailure},
        {"logged twice, waited twice",
         "log \"in the lobby\"\nwait-log lobby 5\nlog \"lobby again\"\nwait-log lobby 5\n",
         kExitOk},
        {"one line, two texts it holds",
         "log \"in the lobby\"\nwait-log lobby 5\nwait-log \"the lobby\" 5\n", kExitOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.scriptPath = Script(c.script);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(options), c.exit);
        ::testing::internal::GetCapturedStderr();
    }
}

TEST_F(RunGameTest, FoldersAndEmptyScripts) {
    struct Case {
        const char* name;
        std::string script;  // a path; empty: the test's folder itself
        int exit;
    };
    const Case cases[] = {
        {"a folder", "", kExitBadArguments},
        {"an empty file", Script(""), kExitOk},
        {"only comments", Script("# nothing\n\n   # still nothing\n"), kExitOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On Linux a folder can be opened like a file and only reading it fails, so a loop that
        // waits for end of file without checking for errors would never finish.
        options.scriptPath = c.script.empty() ? dir.string() : c.script;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(options), c.exit);  // a hang here is the fault
        // Fetched for the passing cases too, because a capture has to be ended before the next one
        // can start.
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.exit == kExitBadArguments) {
            EXPECT_THAT(err, HasSubstr("cannot read the script"));
        }
    }
}

// A stopped script has not run its remaining checks, so it can't count as passed. A plain run
// without a limit has no other goal, and a signal is its normal way to end.
TEST_F(RunGameTest, AStopSignalEndsAScriptedRunWithFailureAndAPlainRunWithSuccess) {
    struct Case {
        const char* name;
        bool scripted;
        int exit;
    };
    const Case cases[] = {{"script", true, kExitFailure}, {"no script", false, kExitOk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame count is so large that only the signal can end the script in reasonable time.
        // An empty path means no script, and with no frame or time limit set the plain run also
        // depends on the signal.
        options.scriptPath = c.scripted ? Script("frames 100000000\n") : "";
        // Raised from inside a frame, as a signal arrives while the game runs.
        auto prepare = [](Engine& e) { e.mainThreadQueue().Post([] { std::raise(SIGTERM); }); };
        EXPECT_EQ(RunGame(options, prepare), c.exit);
    }
}

// Headless, a run with a limit goes as fast as it can, one without keeps to the frame time (it
// would otherwise spin a core), and --realtime paces any run.
TEST_F(RunGameTest, HeadlessRunsArePacedWithoutALimitOrWhenAskedTo) {
    struct Case {
        const char* name;
        bool realtime;
        bool limited;
        bool paced;
    };
    const Case cases[] = {{"limited", false, true, false},
                          {"limited, --realtime", true, true, true},
                          {"unlimited", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six frames of 0.05 s have five gaps between them, 5 x 0.05 = 0.25 s, so a paced run
        // takes at least that long even if it doesn't wait after the last frame. An unpaced run of
        // the empty scene should stay well under it.
        options.frameTime = 0.05f;
        options.realtime = c.realtime;
        // The options carry over between cases, so a limit of 6 from an earlier case would
        // otherwise end the unlimited run.
        options.frames.reset();
        if (c.limited) options.frames = 6;
        options.logPath = (dir / (std::string(c.name) + ".log")).string();
        std::thread stopper;
        if (!c.limited)
            stopper = std::thread([] {
                // Leaves time for about six paced frames, and for the run to install its handler:
                // without one, SIGTERM would end the whole test program.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::raise(SIGTERM);
            });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunGame(options), kExitOk);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (stopper.joinable()) stopper.join();
        std::ifstream in(options.logPath);
        const std::string all((std::istreambuf_iterator<char>(in)), {});
        if (c.limited) {
            EXPECT_THAT(all, HasSubstr("stopping after 6 frames"));
            if (c.paced)
                EXPECT_GE(seconds, 0.25);
            else
                EXPECT_LT(seconds, 0.25);
        } else {
            // About six frames of 0.05 s in 0.3 s, where an unpaced run makes thousands.
            const size_t at = all.find("stopping after ");
            // Has to stop the test here, because npos + 15 wraps round to 14 and the next line
            // would read a number from an unrelated place.
            ASSERT_NE(at, std::string::npos);
            // "stopping after " is 15 characters long, so the number starts there, and stoll stops
            // at the space behind it. The limit of 12 is twice the expected six, which allows for
            // uneven timing.
            EXPECT_LE(std::stoll(all.substr(at + 15)), 12);
        }
    }
}

TEST(EngineFrame, RunsABoundedNumberOfPhysicsStepsWhateverTheStep) {
    struct Case {
        float fixedStep;
        float frame;
        float timeScale;
    };
    // Without a cap, the first case asks for about 17 million steps a frame and the third for 10
    // million. In the second, taking 1e-40 from the time left over doesn't change it at all, so a
    // plain subtracting loop would never end. In the last, the scaled frame is about 1.7e28 s, far
    // more steps than a 64-bit counter can hold.
    const Case cases[] = {
        {1e-9f, 1.0f / 60.0f, 1.0f},
        {1e-40f, 1.0f / 60.0f, 1.0f},
        {1e-6f, 10.0f, 1.0f},
        {0.02f, 1.0f / 60.0f, 1e30f},
    };
    struct Counter : Component {
        long long* steps = nullptr;
        void FixedUpdate() override { ++*steps; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixedStep);
        EngineOptions engineOptions;
        engineOptions.fixedDeltaTime = c.fixedStep;
        Engine engine(engineOptions);
        long long steps = 0;
        engine.CreateObject("counter").AddComponent<Counter>()->steps = &steps;
        Time::SetTimeScale(c.timeScale);
        // Several frames, because time left over from a capped frame must not push a later one
        // past the cap. The count is therefore taken per frame and not over the total.
        for (int i = 0; i < 3; ++i) {
            const long long before = steps;
            engine.Frame(c.frame);
            EXPECT_LE(steps - before, kMaxPhysicsStepsPerFrame);
        }
    }
}

}  // namespace
}  // namespace engine
