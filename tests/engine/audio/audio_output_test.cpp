#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "build_paths.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes down every call, one line each, e.g. "play 1 popup 0.50 once".
class RecordingOutput : public AudioOutput {
public:
    explicit RecordingOutput(std::vector<std::string>& calls) : calls_(calls) {}
    void Play(VoiceId v, const AudioClip& clip, float volume, bool loop) override {
        Add("play " + std::to_string(v) + " " + clip.key + " " + Volume(volume) +
            (loop ? " loop" : " once"));
    }
    void Stop(VoiceId v) override { Add("stop " + std::to_string(v)); }
    void SetVolume(VoiceId v, float volume) override {
        Add("volume " + std::to_string(v) + " " + Volume(volume));
    }
    void SetLoop(VoiceId v, bool loop) override {
        Add("loop " + std::to_string(v) + (loop ? " on" : " off"));
    }
    void SetPaused(VoiceId v, bool paused) override {
        Add("pause " + std::to_string(v) + (paused ? " on" : " off"));
    }

private:
    static std::string Volume(float v) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", v);
        return text;
    }
    void Add(std::string call) { calls_.push_back(std::move(call)); }
    std::vector<std::string>& calls_;
};

class AudioOutputTest : public ::testing::Test {
protected:
    static EngineOptions TestAssets() {
        EngineOptions options;
        options.assetsDir = THARNVALE_TEST_DATA;  // clips: popup 0.5 s, Brave 4 s, EatingSound 1 s
        return options;
    }
    void SetUp() override { audio.SetOutput(std::make_unique<RecordingOutput>(calls)); }
    AudioSource& MakeSource(const char* name) {
        return *engine.CreateObject(name).AddComponent<AudioSource>();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(0.1f);
    }
    // The calls since the last look.
    std::vector<std::string> Calls() { return std::exchange(calls, {}); }

    LogCapture log;
    Engine engine{TestAssets()};
    Audio& audio = engine.System<Audio>();
    std::vector<std::string> calls;
};

TEST_F(AudioOutputTest, TheClipOfASourceIsOneVoiceThatFollowsEveryChange) {
    AudioSource& s = MakeSource("Hand");
    s.SetClip("EatingSound");
    s.SetVolume(0.8f);
    s.SetLoop(true);
    audio.SetListenerVolume(0.5f);
    EXPECT_THAT(Calls(), IsEmpty());  // nothing sounds yet

    s.Play();
    s.SetVolume(0.5f);
    audio.SetListenerVolume(1.0f);
    s.SetMute(true);
    s.SetMute(false);
    s.Pause();
    s.UnPause();
    EXPECT_THAT(Calls(),
                ElementsAre("play 1 EatingSound 0.40 loop", "volume 1 0.25", "volume 1 0.50",
                            "volume 1 0.00", "volume 1 0.50", "pause 1 on", "pause 1 off"));

    Run(15);  // past its length: a loop plays on
    EXPECT_THAT(Calls(), IsEmpty());
    s.SetLoop(false);
    Run(4);  // 0.9 s into the pass
    EXPECT_THAT(Calls(), ElementsAre("loop 1 off"));
    Run(1);  // the mixer's clock ends the pass, and the voice with it
    EXPECT_THAT(Calls(), ElementsAre("stop 1"));
    EXPECT_FALSE(s.isPlaying());

    // Playing again is a new voice; playing while it plays starts over on another.
    s.Play();
    s.Play();
    s.SetClip("Brave");  // another clip stops the sound
    EXPECT_THAT(Calls(), ElementsAre("play 2 EatingSound 0.50 once", "stop 2",
                                     "play 3 EatingSound 0.50 once", "stop 3"));
}

TEST_F(AudioOutputTest, OneShotsAndDelayedStartsHaveVoicesOfTheirOwn) {
    AudioSource& ui = MakeSource("UIRoot");
    ui.SetClip("Brave");
    ASSERT_TRUE(ui.PlayOneShot("popup", 0.5f));
    ASSERT_TRUE(ui.PlayOneShot("EatingSound", 4.0f));  // louder than full is full
    ui.PlayDelayed(0.25f);
    EXPECT_THAT(Calls(), ElementsAre("play 1 popup 0.50 once", "play 2 EatingSound 1.00 once"));

    ui.SetVolume(0.5f);
    EXPECT_THAT(Calls(), ElementsAre("volume 1 0.25", "volume 2 1.00"));
    Run(3);  // the delayed start falls in the third frame
    EXPECT_THAT(Calls(), ElementsAre("play 3 Brave 0.50 once"));
    Run(3);  // popup ends at 0.5 s
    EXPECT_THAT(Calls(), ElementsAre("stop 1"));

    ui.gameObject().SetActive(false);  // everything the source plays ends with it
    EXPECT_THAT(Calls(), ElementsAre("stop 3", "stop 2"));
    EXPECT_EQ(audio.plays().size(), 3u);  // the records are as they were without an output
}

TEST_F(AudioOutputTest, WithoutAnOutputTheSourcesPlayOnSilently) {
    audio.SetOutput(nullptr);
    AudioSource& s = MakeSource("s");
    s.SetClip("popup");
    s.Play();
    s.SetVolume(0.3f);
    Run(10);
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(audio.plays().size(), 1u);
    EXPECT_THAT(log.lines(), IsEmpty());
}

}  // namespace
}  // namespace engine
