// The desktop's sound on SDL's dummy audio driver: no device is needed, the mixing thread
// runs as it would on a sound card. Skips, saying why, where SDL audio cannot open.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "build_paths.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/desktop/desktop_sound.h"

namespace engine {
namespace {

// Checks sound output through SDL from three sides: the asset files against the clip library, the
// engine's sources driving voices on the output, and failures that must end in a log line rather
// than a stop. The fixture selects the driver before its set-up probes it, and each fixture test
// then opens an output of its own. A log capture runs beside every test, so silence in the log is
// checked as well as messages.
const std::filesystem::path kGameAssets = std::filesystem::path(THARNVALE_SOURCE_DIR) / "assets";

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // the change.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // An empty old_ means the variable was not set at all, so it is removed again; setting it
        // to "" would leave it defined.
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Members are built before SetUp runs, so the driver variable is in place for the probe there and
// for each later Open. It is restored only after the test body's own objects are gone.
class DesktopSoundTest : public ::testing::Test {
protected:
    // The game's assets, or a folder of the test's own.
    std::unique_ptr<SdlSoundOutput> Open(const std::filesystem::path& assets = kGameAssets) {
        std::string why;
        auto out = SdlSoundOutput::Open(assets, &why);
        // This failure does not end the test: the caller gets null and must assert on it before
        // use.
        if (!out) ADD_FAILURE() << why;
        return out;
    }
    void SetUp() override {
        std::string why;
        // The probe's output is a temporary, destroyed before the body runs, so a test never
        // shares the device with it.
        if (!SdlSoundOutput::Open(kGameAssets, &why))
            GTEST_SKIP() << "SDL audio does not open on the dummy driver: " << why;
    }
    int LinesWith(std::string_view fragment) const {
        int n = 0;
        // Adds 0 or 1 per line, so a fragment occurring twice in one line still counts once.
        for (const std::string& line : log.texts()) n += line.find(fragment) != line.npos;
        return n;
    }

    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    LogCapture log;
};

TEST_F(DesktopSoundTest, EveryClipFileLoadsAndLastsAsLongAsItsClip) {
    auto out = Open();
    ASSERT_TRUE(out);
    EngineOptions options;
    options.assetsDir = kGameAssets.string();
    Engine engine(options);
    const AudioClipLibrary& library = engine.System<Audio>().library();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGameAssets / "audio")) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() != ".wav" && path.extension() != ".ogg") continue;
        const std::string key = path.stem().string();
        // A file under a name no clip has would never be heard.
        const AudioClip* clip = library.Find(key);
        // Must be an ASSERT: the clip is dereferenced below for its length.
        ASSERT_NE(clip, nullptr) << path << " names no clip of audio/clips.json";
        EXPECT_TRUE(out->Load(key)) << path;
        // The mixer ends a sound after its clip's length: the file should end there too.
        EXPECT_NEAR(out->FileSeconds(key), clip->length, 0.01) << path;
        ++files;
    }
    // Without a minimum, a folder with no sound files would pass with nothing checked.
    EXPECT_GE(files, 3);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << testing::PrintToString(log.texts());
}

TEST_F(DesktopSoundTest, TheMixersSoundsPlayStopAndPauseOnTheDevice) {
    EngineOptions options;
    options.assetsDir = kGameAssets.string();
    Engine engine(options);
    Audio& audio = engine.System<Audio>();
    auto opened = Open();
    ASSERT_TRUE(opened);
    // Taken before the move below: ownership passes to the audio system, but the object stays
    // where it is, so the reference remains good while opened becomes null.
    SdlSoundOutput& out = *opened;
    audio.SetOutput(std::move(opened));

    AudioSource& music = *engine.CreateObject("Music").AddComponent<AudioSource>();
    AudioSource& ui = *engine.CreateObject("UI").AddComponent<AudioSource>();
    ASSERT_TRUE(music.SetClip("tpp"));
    music.SetLoop(true);
    music.Play();
    ASSERT_TRUE(ui.PlayOneShot("Swing_Heavy"));  // 0.8 s: longer than the test takes
    EXPECT_EQ(out.voicesPlaying(), 2);

    music.Pause();
    engine.Frame(0.1f);
    EXPECT_EQ(out.voicesPlaying(), 2) << "a paused voice holds its channel";
    music.UnPause();
    music.SetVolume(0.2f);
    audio.SetListenerVolume(0.5f);
    engine.Frame(0.1f);
    ui.Stop();
    // Two separate sources let each stop be seen alone: the count goes 2, still 2 while paused, 1
    // after the one-shot stops, then 0. Had the one-shot run out by itself, this step would prove
    // nothing.
    EXPECT_EQ(out.voicesPlaying(), 1);
    music.Stop();
    EXPECT_EQ(out.voicesPlaying(), 0);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "")) << testing::PrintToString(log.texts());
    EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << testing::PrintToString(log.texts());
}

TEST_F(DesktopSoundTest, AClipWithoutAUsableFileIsSilentAndSaidOncePerClip) {
    const std::filesystem::path dir =
        std::filesystem::path(THARNVALE_BINARY_DIR) / "test-tmp" / "desktop_sound_bad";
    // Clears what an earlier run may have left if it ended before the removal at the bottom.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "audio");
    std::ofstream(dir / "audio" / "popup.wav") << "RIFF, but not a sound";
    auto out = Open(dir);
    ASSERT_TRUE(out);

    struct Case {
        std::string key;
        std::string said;
    };
    // The three ways to fail: no file under either extension, a file that is found but cannot be
    // decoded, and a key that would lead out of the audio folder.
    const Case cases[] = {
        {"Brave", "Sound clip 'Brave' has no file (audio/Brave.wav or .ogg)"},
        {"popup", "Sound file " + (dir / "audio" / "popup.wav").string() + " refused"},
        {"../popup", "Sound clip '../popup' cannot name a file"},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Two rounds of Play and Load make four attempts on one clip, yet one line is expected.
        // The log is cleared per case, so the total below also rules out any other message.
        for (int i = 0; i < 2; ++i) {
            out->Play(10 + i, AudioClip{c.key, 1.0f}, 1.0f, false);
            EXPECT_FALSE(out->Load(c.key)) << c.key;
        }
        EXPECT_EQ(out->voicesPlaying(), 0) << c.key;
        EXPECT_EQ(LinesWith(c.said), 1) << testing::PrintToString(log.texts());
        EXPECT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.texts());
    }
    std::filesystem::remove_all(dir);
}

// Stands outside the fixture, whose dummy driver and probe would defeat the purpose.
TEST(DesktopSoundDeviceTest, NoAudioDeviceIsOneLineAndTheGameGoesOnSilent) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log;
    Engine engine;
    EXPECT_FALSE(OpenDesktopSound(engine));
    EXPECT_EQ(engine.System<Audio>().output(), nullptr);
    // An ASSERT, since the checks below index the first line. The capture starts before the engine
    // is built, so lines from its construction would count too.
    ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.texts());
    EXPECT_THAT(log.texts()[0], ::testing::StartsWith("No sound: "));
    EXPECT_THAT(log.texts()[0], ::testing::EndsWith("; the game goes on silent"));
}

}  // namespace
}  // namespace engine
