/*
 * Drives audio sources through a real engine with fixed frame steps and checks what they report,
 * with no output device set. Playback is judged in two ways: the state of the source (isPlaying,
 * time, clip) and the list of play records that the Audio system keeps for each start. Since sound
 * advances with the engine's frames, the number of frames run is what places a check before or
 * after the end of a clip. The last two tests build their own engines, because they need a
 * different assets folder from the fixture's.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "build_paths.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

EngineOptions TestAssets() {
    EngineOptions options;
    options.assetsDir = THARNVALE_TEST_DATA;  // clips: popup 0.5 s, Brave 4 s, EatingSound 1 s
    return options;
}

class AudioTest : public ::testing::Test {
protected:
    AudioSource& MakeSource(const char* name) {
        return *engine.CreateObject(name).AddComponent<AudioSource>();
    }
    void Run(int frames, float frame = 0.1f) {
        for (int i = 0; i < frames; ++i) engine.Frame(frame);
    }

    // Declared before the engine so that it already captures while the engine is built and still
    // exists while the engine is torn down. The audio reference comes last because it is taken
    // from the engine.
    LogCapture log;
    Engine engine{TestAssets()};
    Audio& audio = engine.System<Audio>();
};

TEST_F(AudioTest, VolumeIsKeptWithinZeroAndOne) {
    AudioSource& s = MakeSource("s");
    // NaN needs its own case: it compares false against both bounds, so a plain pair of
    // comparisons could let it through. It has to come out as silence.
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {-0.2f, 0.0f}, {1.7f, 1.0f},
        {0.0f, 0.0f}, {1.0f, 1.0f},  {std::nanf(""), 0.0f},
    };
    for (auto [in, out] : cases) {
        s.SetVolume(in);
        EXPECT_EQ(s.volume(), out) << in;
    }
    audio.SetListenerVolume(3.0f);
    EXPECT_EQ(audio.listenerVolume(), 1.0f);
}

TEST_F(AudioTest, RecordsEveryStartWithTimeSourceKeyAndVolume) {
    AudioSource& ui = MakeSource("UIRoot");
    AudioSource& hand = MakeSource("Hand");
    ui.SetVolume(0.8f);
    hand.SetClip("EatingSound");
    hand.SetLoop(true);
    audio.SetListenerVolume(0.5f);
    Run(2);  // t = 0.2
    ASSERT_TRUE(ui.PlayOneShot("popup", 0.75f));
    // Asked for at 0.2 s, the start is due at 0.45 s. Frames end at 0.3, 0.4 and 0.5, so it
    // happens in the third, and the record carries that frame's time, not the exact due time.
    hand.PlayDelayed(0.25f);
    Run(3);  // the delayed start falls in the third frame, t = 0.5
    hand.SetMute(true);
    hand.Play();

    const int64_t uiId = ui.gameObject().GetInstanceID();
    const int64_t handId = hand.gameObject().GetInstanceID();
    ASSERT_EQ(audio.plays().size(), 3u);
    const PlayRecord& shot = audio.plays()[0];
    // The source volume 0.8 times the one-shot scale 0.75 gives 0.6; the listener volume 0.5 then
    // brings what is heard down to 0.3.
    EXPECT_EQ(shot, (PlayRecord{0.2f, "UIRoot", uiId, "popup", 0.6f, 0.3f, 1.0f, true, false}));
    const PlayRecord& delayed = audio.plays()[1];
    EXPECT_FLOAT_EQ(delayed.time, 0.5f);
    EXPECT_EQ(delayed.source, "Hand");
    EXPECT_EQ(delayed.sourceId, handId);
    EXPECT_TRUE(delayed.loop);
    EXPECT_FALSE(delayed.oneShot);
    EXPECT_EQ(audio.plays()[2].audible, 0.0f);  // muted: recorded, not heard
    EXPECT_THAT(audio.PlayLog(), HasSubstr("t=0.200 'UIRoot'#" + std::to_string(uiId) +
                                           " popup volume=0.600 heard=0.300 one-shot\n"));
    EXPECT_THAT(audio.PlaysOf("EatingSound"), ::testing::SizeIs(2));
}

TEST_F(AudioTest, UnknownKeyIsAWarningAndSilence) {
    AudioSource& s = MakeSource("s");
    s.SetClip("popup");
    // A failed SetClip also drops the clip set before it, so the Play below has nothing to start
    // and popup must not sound in its place.
    EXPECT_FALSE(s.SetClip("Tile_9"));
    EXPECT_FALSE(s.clip().has_value());
    s.Play();
    EXPECT_FALSE(s.PlayOneShot("Tile_9"));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(audio.plays().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Unknown sound clip 'Tile_9'"));
    EXPECT_EQ(log.lines().size(), 1u);  // once per key, not once per use
}

TEST_F(AudioTest, PlayingEndsAfterTheClipLengthOverPitch) {
    struct Case {
        float pitch;
        bool loop;
        int frames;  // of 0.1 s
        bool playing;
    };
    // The 0.5 s clip lasts 0.25 s at pitch 2, so it is still playing after 0.2 s and over after
    // 0.3 s. At pitch 0.5 it lasts 1 s and survives nine frames. The looping case runs for 3 s,
    // six times the clip length.
    const Case cases[] = {
        {1.0f, false, 4, true},  {1.0f, false, 5, false}, {2.0f, false, 2, true},
        {2.0f, false, 3, false}, {0.5f, false, 9, true},  {1.0f, true, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " frames " + std::to_string(c.frames));
        AudioSource& s = MakeSource("s");
        s.SetClip("popup");  // 0.5 s
        s.SetPitch(c.pitch);
        s.SetLoop(c.loop);
        s.Play();
        Run(c.frames);
        EXPECT_EQ(s.isPlaying(), c.playing);
        engine.Destroy(&s.gameObject());
    }
}

TEST_F(AudioTest, OneShotsOverlapAndCountAsPlaying) {
    AudioSource& s = MakeSource("s");
    s.SetClip("Brave");
    s.Play();
    s.PlayOneShot("popup");
    Run(3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.3f);  // the one-shot did not reset the clip
    // At 0.3 s both the clip and the 0.5 s one-shot are still sounding, so one Stop has to end the
    // two of them.
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    s.PlayOneShot("popup");
    Run(5);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePositionAndStopCancelsADelayedStart) {
    AudioSource& s = MakeSource("s");
    s.SetClip("Brave");
    s.Play();
    Run(2);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    Run(5);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0.2f);

    // Drops the record of the first Play, so that an empty list at the end proves the delayed
    // start never happened.
    audio.ClearPlays();
    s.PlayDelayed(0.3f);
    EXPECT_TRUE(s.isPlaying());  // waiting counts as playing
    Run(1);
    s.Stop();
    // Together with the frame before Stop this makes 0.6 s, well past the 0.3 s delay, so a start
    // that was still pending would have shown up.
    Run(5);
    EXPECT_TRUE(audio.plays().empty());
}

TEST_F(AudioTest, SoundIgnoresTheGameTimeScale) {
    AudioSource& s = MakeSource("s");
    s.SetClip("popup");
    s.PlayDelayed(0.2f);
    // With game time frozen, the 0.2 s delay must still run out in two frames, and the 0.5 s clip
    // in the five after them.
    engine.time().timeScale = 0.0f;
    Run(2);
    EXPECT_EQ(audio.plays().size(), 1u);
    Run(5);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, DeactivatingTheObjectStopsItsSound) {
    AudioSource& s = MakeSource("s");
    s.SetClip("Brave");
    s.Play();
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.SetPlayOnAwake(true);
    s.gameObject().SetActive(true);  // plays again on enable, like a pooled effect
    EXPECT_TRUE(s.isPlaying());
    // One record from the explicit Play and one from the enable, which counts as a fresh start and
    // not as a resumed sound.
    EXPECT_EQ(audio.plays().size(), 2u);
}

TEST_F(AudioTest, SceneFieldsResolveTheClipAndClampTheVolume) {
    std::string error;
    ASSERT_TRUE(engine.scenes().LoadNow("SoundAndEffects", &error)) << error;
    auto* s = engine.FindFirst<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->clip().has_value());
    EXPECT_EQ(*s->clip(), (AudioClip{"EatingSound", 1.0f}));
    EXPECT_EQ(s->volume(), 1.0f);
    EXPECT_TRUE(s->loop());
    // No frame has been run since the load, so the sound must have started within LoadNow itself.
    EXPECT_TRUE(s->isPlaying());  // played on awake
    ASSERT_EQ(audio.plays().size(), 1u);
    EXPECT_EQ(audio.plays()[0].source, "Torch");
}

TEST_F(AudioTest, OneListenerAtATime) {
    AudioListener* first = engine.CreateObject("a").AddComponent<AudioListener>();
    EXPECT_EQ(audio.listener(), first);
    AudioListener* second = engine.CreateObject("b").AddComponent<AudioListener>();
    EXPECT_EQ(audio.listener(), second);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Two audio listeners"));
    engine.Destroy(&second->gameObject());
    // The first listener still exists but does not take over again when the current one is
    // destroyed.
    EXPECT_EQ(audio.listener(), nullptr);
    // The volume belongs to the Audio system and not to a listener object, so it can be set and
    // read while no listener is current.
    AudioListener::SetVolume(0.25f);
    EXPECT_EQ(AudioListener::volume(), 0.25f);
}

TEST(AudioFilesTest, MissingClipFileIsOneErrorAndEverySoundSilent) {
    LogCapture log;
    EngineOptions options;
    options.assetsDir = std::string(THARNVALE_TEST_DATA) + "/no-such-folder";
    // The engine must still come up without the clip list; the loss is reported in the log and the
    // sources just stay silent.
    Engine engine(options);
    auto* s = engine.CreateObject("s").AddComponent<AudioSource>();
    EXPECT_FALSE(s->SetClip("popup"));
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "audio/clips.json"));
    EXPECT_TRUE(engine.System<Audio>().plays().empty());
}

TEST(AudioFilesTest, TheGameClipsAreAllThere) {
    LogCapture log;
    // Default options, so this reads the game's own assets and not the test data. The empty log at
    // the end also shows that loading them gave no complaint.
    Engine engine;
    Audio& audio = engine.System<Audio>();
    for (const char* key : {"Brave", "bf1", "tpp", "popup", "Click_Sound_3", "quorvex",
                            "EatingSound", "Tile_1", "Tile_2"}) {
        const auto clip = audio.FindClip(key);
        ASSERT_TRUE(clip.has_value()) << key;
        EXPECT_GT(clip->length, 0.0f) << key;
    }
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace engine
