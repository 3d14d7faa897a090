/*
 * Drives AudioManager with simulated frames and checks volumes step by step against the engine's
 * record of plays. Ambience alternates between two channels: an accepted PlayA flips the active
 * one and cross-fades, while music has a single channel that StopPlayB fades out. A fade makes its
 * first step inside the call, so after n frames it has made n + 1 steps, and the expected volumes
 * rest on that. Settings must be in LocalConfig and the sound list in GameData before Start, whose
 * Init reads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/app/sound/audio_manager.h"
#include "game/data/storages/game_data.h"
#include "game/progression/player_entity.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale {
namespace {

// Volumes reached by summing many float steps drift a little, so those are compared with this
// margin instead of EXPECT_FLOAT_EQ.
constexpr float kTolerance = 1e-4f;

// A sound manager over the game's clips and a short sound list of its own.
class SoundTest : public ::testing::Test {
protected:
    SoundTest() {
        engine::Log::SetStderr(false);
        // The settings are static and would carry over from the previous test, so each test begins
        // with defaults and then changes what it needs before Start.
        PlayerEntity::LocalConfig = PlayerData();
        auto list = std::make_shared<AudioContainer>();
        // Nine names give seven sounds: one has no clip and one is a repeat.
        list->audioClips = {"Brave",        "bf1",         "tpp",      "popup", "Ambient_Forest",
                            "Ambient_Cave", "EatingSound", "NotAClip", "popup"};
        GameData data;
        data.AudioContainer = list;
        GameData::SetCurrent(data);
    }
    ~SoundTest() override {
        GameData::SetCurrent({});
        engine::Log::SetStderr(true);
    }

    // Init, then one frame so that a call made now steps its fade by a frame's time.
    AudioManager& Start(float frame = 1.0f / 60.0f) {
        // Stored before the first frame runs, because Frames advances by frame_ and the tests
        // compute their expected steps from it.
        frame_ = frame;
        audio = engine.CreateObject("AudioManager").AddComponent<AudioManager>();
        audio->Init();
        Frames(1);
        return *audio;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(frame_);
    }
    // Frames until the routine ends; how many it took (at most `limit`).
    template <class Pred>
    int FramesUntil(Pred done, int limit = 1000) {
        int n = 0;
        // The limit keeps a routine that does not end from hanging the test; the count then comes
        // back as the limit and falls outside the ranges checked.
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
    engine::AudioSource& Source(const char* name) {
        return *engine.CreateObject(name).AddComponent<engine::AudioSource>();
    }
    // Gives the clip's key while the source plays, and "-" when it is stopped or has no clip.
    static std::string Playing(const engine::AudioSource* s) {
        return s->isPlaying() && s->clip() ? s->clip()->key : "-";
    }

    // Members are built in this order: the capture comes first so that it also sees what the
    // engine logs while starting, and the profile must exist before the engine takes its options
    // and outlive it.
    engine::LogCapture log;
    testing::TempProfile profile;
    engine::Engine engine{profile.Options()};
    engine::Audio& output = engine.System<engine::Audio>();
    // Null until Start has run. The component belongs to the engine's object, so it is not deleted
    // here.
    AudioManager* audio = nullptr;
    float frame_ = 1.0f / 60.0f;
};

TEST_F(SoundTest, InitAddsThreeLoopingChannelsAtThePlayersVolumes) {
    PlayerEntity::LocalConfig.musicVolume = 0.4f;
    PlayerEntity::LocalConfig.ambientVolume = 0.3f;
    PlayerEntity::LocalConfig.sfxVolume = 0.9f;
    PlayerEntity::LocalConfig.interfaceVolume = 0.2f;
    Start();
    audio->Init();  // a second call adds nothing

    const auto* object = &audio->gameObject();
    for (const engine::AudioSource* channel :
         {audio->channelA(), audio->channelAD(), audio->channelB()}) {
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(&channel->gameObject(), object);
        EXPECT_TRUE(channel->loop());
        EXPECT_FALSE(channel->clip());
    }
    EXPECT_EQ(object->GetComponents<engine::AudioSource>().size(), 3u);
    EXPECT_FLOAT_EQ(audio->channelB()->volume(), 0.4f);
    EXPECT_FLOAT_EQ(audio->channelA()->volume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->channelAD()->volume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->sfxVolume(), 0.9f);
    EXPECT_FLOAT_EQ(audio->interfaceVolume(), 0.2f);
    // While this is false, AD is the active ambient channel and A the other. Each accepted PlayA
    // flips it, so the channel fading in is the active one.
    EXPECT_FALSE(audio->swaped());
    EXPECT_EQ(audio->activeAmbient(), audio->channelAD());

    // The name without a clip is left out; the name listed twice is there once, and said.
    EXPECT_EQ(audio->soundCount(), 7u);
    EXPECT_EQ(audio->FindSound("NotAClip"), nullptr);
    ASSERT_NE(audio->FindSound("Brave"), nullptr);
    EXPECT_FLOAT_EQ(audio->FindSound("Brave")->length, 124.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "names 'popup' twice"));
}

TEST_F(SoundTest, WithoutASoundListEverySoundIsSilentAndSaidSo) {
    GameData::SetCurrent({});
    Start();
    EXPECT_EQ(audio->soundCount(), 0u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No sound list"));
    engine::AudioSource& hand = Source("Hand");
    // Both keys are in the fixture's usual list, so the silence comes from the missing list and
    // not from the names.
    audio->PlaySound(hand, "popup");
    audio->PlayB("Brave");
    EXPECT_TRUE(output.plays().empty());
}

// The cross-fade, frame by frame, at two frame rates and two ambient settings.
struct FadeCase {
    // The frame rate sets the size of a step. The ambient value is both the level the fade ends at
    // and its length in seconds.
    float fps;
    float ambient;
};

// GoogleTest finds this by argument type and uses it to describe the case in its output.
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.fps << " fps, ambient " << c.ambient;
}

class CrossFade : public SoundTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(CrossFade, LastsTheAmbientVolumeInSecondsAndEndsAtIt) {
    const auto [fps, ambient] = GetParam();
    PlayerEntity::LocalConfig.ambientVolume = ambient;
    Start(1.0f / fps);
    // The fade time is the ambient volume, so each frame moves the channels by one frame time.
    const int frames = static_cast<int>(std::ceil(ambient * fps));

    audio->PlayA("Ambient_Forest");
    // These names hold for the first fade: AD was active before the call, so it fades out while A
    // takes the new clip.
    engine::AudioSource* faded = audio->channelAD();
    engine::AudioSource* inner = audio->channelA();
    EXPECT_TRUE(audio->swaped());
    EXPECT_EQ(audio->activeAmbient(), inner);
    EXPECT_EQ(Playing(inner), "Ambient_Forest");
    EXPECT_NEAR(faded->volume(), ambient - frame_, kTolerance);  // the first step comes at once
    // Both channels start at the ambient level; the new one never rises past it.
    int n = FramesUntil([&] {
        EXPECT_LE(inner->volume(), ambient + kTolerance);
        return !audio->crossFading();
    });
    // One frame either way allows for a fade that ends within a frame, as 0.75 s at 30 fps is 22.5
    // frames and rounds up to 23, and for float rounding at the last step.
    EXPECT_GE(n, frames - 1);
    EXPECT_LE(n, frames + 1);
    EXPECT_FALSE(faded->isPlaying());
    EXPECT_FLOAT_EQ(inner->volume(), ambient);

    // The next one fades the silent channel in from 0.
    audio->PlayA("Ambient_Cave");
    // The second PlayA flips the channels back, so AD now rises and A falls.
    std::swap(faded, inner);
    const int half = frames / 2;
    Frames(half);
    // The extra one is the step made by the call. At 60 fps and 0.75, half is 22, so the new
    // channel stands at 23 / 60 = 0.383 and the old one at 0.367.
    const float risen = (half + 1) * frame_;
    EXPECT_NEAR(inner->volume(), risen, kTolerance);
    EXPECT_NEAR(faded->volume(), ambient - risen, kTolerance);
    EXPECT_EQ(Playing(inner), "Ambient_Cave");
    EXPECT_EQ(Playing(faded), "Ambient_Forest");
    // FramesUntil counts from its own start, so the frames already run are added.
    n = half + FramesUntil([&] { return !audio->crossFading(); });
    EXPECT_GE(n, frames - 1);
    EXPECT_LE(n, frames + 1);
    EXPECT_FLOAT_EQ(inner->volume(), ambient);
    // Compared exactly: the last step must land on 0 and neither leave a remainder nor go below.
    EXPECT_EQ(faded->volume(), 0.0f);
    EXPECT_EQ(Playing(faded), "-");
}

// The cross-fades take 45, 23, 18 and 9 frames in this order.
INSTANTIATE_TEST_SUITE_P(Frames, CrossFade,
                         ::testing::Values(FadeCase{60, 0.75f}, FadeCase{30, 0.75f},
                                           FadeCase{60, 0.3f}, FadeCase{30, 0.3f}));

// The parameter is the frame rate.
class FadeOut : public SoundTest, public ::testing::WithParamInterface<float> {};

TEST_P(FadeOut, TakesASecondThenTheTeleportJingleIsHeardAtTheMusicVolume) {
    PlayerEntity::LocalConfig.musicVolume = 0.8f;
    Start(1.0f / GetParam());
    audio->PlayB("Brave");
    engine::AudioSource* music = audio->channelB();
    audio->StopPlayB();
    const float step = 0.8f * frame_;  // the start volume over one second
    EXPECT_NEAR(music->volume(), 0.8f - step, kTolerance);
    Frames(3);
    // Three frames plus the step of the call make four: at 60 fps a step is 0.0133, so the volume
    // is 0.8 - 0.0533 = 0.7467.
    EXPECT_NEAR(music->volume(), 0.8f - 4 * step, kTolerance);
    // The step of the call and one a frame reach 0 after a second; the next frame stops it.
    const int n = 3 + FramesUntil([&] { return !audio->fadingOut(); });
    EXPECT_GE(n, GetParam());
    EXPECT_LE(n, GetParam() + 1);
    EXPECT_EQ(Playing(music), "-");
    // The fade-out leaves the channel at volume 0 and not looping, so whatever plays next must set
    // both again, as the rest of the test checks.
    EXPECT_FALSE(music->loop());
    EXPECT_EQ(music->volume(), 0.0f);

    // Drops the record of the earlier music so that the jingle is entry 0.
    output.ClearPlays();
    audio->PlayOneShot("tpp");
    EXPECT_EQ(Playing(music), "tpp");
    EXPECT_FALSE(music->loop());
    ASSERT_EQ(output.plays().size(), 1u);
    EXPECT_FLOAT_EQ(output.plays()[0].volume, 0.8f);

    // Music again after the fade-out: from the start, looping, at the music volume.
    audio->PlayB("bf1");
    EXPECT_EQ(Playing(music), "bf1");
    EXPECT_TRUE(music->loop());
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

INSTANTIATE_TEST_SUITE_P(Frames, FadeOut, ::testing::Values(60.0f, 30.0f));

TEST_F(SoundTest, ANewMusicOrJingleStopsTheFadeOutThatWouldSilenceIt) {
    Start();
    audio->PlayB("Brave");
    audio->StopPlayB();
    Frames(10);
    // By now 11 steps have brought the volume down to about 0.82; the jingle must both end the
    // fade and restore the full level.
    audio->PlayOneShot("tpp");
    EXPECT_FALSE(audio->fadingOut());
    // A fade still running would have lowered the volume by another 30 / 60 = 0.5, so a steady 1.0
    // proves it has stopped.
    Frames(30);
    EXPECT_EQ(Playing(audio->channelB()), "tpp");
    EXPECT_FLOAT_EQ(audio->channelB()->volume(), 1.0f);
}

TEST_F(SoundTest, ResetVolumeDuringAFadeOutSetsTheNewVolumeAndTheOldRateGoesOn) {
    Start();
    audio->PlayB("Brave");
    audio->StopPlayB();
    Frames(29);  // 30 steps of 1/60
    EXPECT_NEAR(audio->channelB()->volume(), 0.5f, kTolerance);
    PlayerEntity::LocalConfig.musicVolume = 0.7f;
    audio->ResetVolume();
    EXPECT_FLOAT_EQ(audio->channelB()->volume(), 0.7f);
    // The rate was fixed at the start as 1.0 per second, so six frames take off 0.1. A rate worked
    // out again from 0.7 would leave 0.63.
    Frames(6);
    EXPECT_NEAR(audio->channelB()->volume(), 0.6f, kTolerance);
    // From 0.6 at 1/60 a frame, 36 steps remain, give or take the frame that notices the end.
    const int n = FramesUntil([&] { return !audio->fadingOut(); });
    EXPECT_NEAR(n, 36, 1);
}

TEST_F(SoundTest, ResetVolumeDuringACrossFadeLowersTheLevelItEndsAt) {
    Start();
    audio->PlayA("Ambient_Forest");
    Frames(10);
    // The fade began with 0.75 as its goal; it must end at the level in force when it finishes.
    PlayerEntity::LocalConfig.ambientVolume = 0.5f;
    audio->ResetVolume();
    FramesUntil([&] { return !audio->crossFading(); });
    EXPECT_FLOAT_EQ(audio->activeAmbient()->volume(), 0.5f);
    EXPECT_EQ(Playing(audio->fadingAmbient()), "-");
}

TEST_F(SoundTest, ASecondPlayAOfTheSameKeyChangesNothing) {
    Start();
    audio->PlayA("Ambient_Forest");
    Frames(5);
    const float faded = audio->fadingAmbient()->volume();
    output.ClearPlays();
    audio->PlayA("Ambient_Forest", false);  // while the fade toward it runs
    EXPECT_TRUE(audio->swaped());
    EXPECT_TRUE(audio->crossFading());
    EXPECT_EQ(audio->fadingAmbient()->volume(), faded);
    // Exactly one more step is expected, which shows that the repeated call neither restarted the
    // fade nor added a step of its own.
    Frames(1);
    EXPECT_NEAR(audio->fadingAmbient()->volume(), faded - frame_, kTolerance);

    FramesUntil([&] { return !audio->crossFading(); });
    audio->PlayA("Ambient_Forest");  // and after it
    EXPECT_FALSE(audio->crossFading());
    // Still true after three calls, since a second flip would have sent the same clip to the other
    // channel.
    EXPECT_TRUE(audio->swaped());
    EXPECT_TRUE(output.plays().empty());
}

TEST_F(SoundTest, TwoQuickPlayACallsFadeFromWhereTheFirstStood) {
    Start();
    audio->PlayA("Ambient_Forest");
    FramesUntil([&] { return !audio->crossFading(); });
    engine::AudioSource* a = audio->channelA();
    engine::AudioSource* ad = audio->channelAD();

    audio->PlayA("Ambient_Cave");  // A fades out, AD in
    Frames(10);
    // Ten frames and the step of the call give 11 / 60 = 0.183 for AD, which leaves A at 0.567.
    const float adStart = 11 * frame_;
    EXPECT_NEAR(ad->volume(), adStart, kTolerance);
    EXPECT_NEAR(a->volume(), 0.75f - adStart, kTolerance);

    audio->PlayA("Ambient_Forest");  // now AD fades out from its partial volume, A in
    EXPECT_TRUE(audio->swaped());
    EXPECT_EQ(Playing(a), "Ambient_Forest");
    // The outgoing channel loses its start volume over the whole fade time, so from 0.183 it falls
    // by only 0.183 / 60 / 0.75 = 0.0041 a frame and still reaches 0 after 0.75 s.
    const float adStep = adStart * frame_ / 0.75f;
    EXPECT_NEAR(ad->volume(), adStart - adStep, kTolerance);
    // The incoming channel goes on from its partial 0.567 by a full frame time, to 0.583, and does
    // not drop to 0 first.
    EXPECT_NEAR(a->volume(), 0.75f - adStart + frame_, kTolerance);
    Frames(5);
    EXPECT_NEAR(ad->volume(), adStart - 6 * adStep, kTolerance);
    EXPECT_GT(a->volume(), 0.0f);
    EXPECT_LT(a->volume(), 0.75f);  // both partial
    // The fade's time, whatever the start volume: 45 steps, then the frame that stops it.
    const int n = 5 + FramesUntil([&] { return !audio->crossFading(); });
    EXPECT_GE(n, 45);
    EXPECT_LE(n, 46);
    EXPECT_FLOAT_EQ(a->volume(), 0.75f);
    EXPECT_EQ(Playing(ad), "-");
}

TEST_F(SoundTest, StopPlayASilencesTheActiveAmbienceAtOnce) {
    Start();
    audio->PlayA("Ambient_Forest");
    FramesUntil([&] { return !audio->crossFading(); });
    // No frame runs before the checks, so this stop does not fade as StopPlayB does.
    audio->StopPlayA();
    EXPECT_EQ(Playing(audio->activeAmbient()), "-");
    EXPECT_FALSE(audio->activeAmbient()->clip());
    EXPECT_FALSE(audio->activeAmbient()->loop());
    // A later ambience fades in on the other channel as usual.
    audio->PlayA("Ambient_Cave");
    EXPECT_EQ(Playing(audio->activeAmbient()), "Ambient_Cave");
    EXPECT_TRUE(audio->activeAmbient()->loop());
}

TEST_F(SoundTest, PlaySoundOverlapsOnTheCallersSourceAtTheInterfaceVolume) {
    PlayerEntity::LocalConfig.interfaceVolume = 0.4f;
    Start();
    engine::AudioSource& body = Source("Body");
    body.SetVolume(0.5f);
    audio->PlaySound(body, "NoSuchSound");
    EXPECT_TRUE(output.plays().empty());
    // PlaySound passes over an unknown key without a warning, unlike PlayA, PlayB and PlayOneShot,
    // which log it.
    EXPECT_FALSE(log.Contains("NoSuchSound"));

    audio->PlaySound(body, "EatingSound");
    audio->PlaySound(body, "EatingSound");
    ASSERT_EQ(output.plays().size(), 2u);
    EXPECT_TRUE(output.plays()[0].oneShot);
    EXPECT_EQ(output.plays()[0].source, "Body");
    // The source's own 0.5 times the interface volume 0.4 gives 0.2, and the source keeps its 0.5.
    EXPECT_FLOAT_EQ(output.plays()[0].volume, 0.2f);
    EXPECT_FLOAT_EQ(body.volume(), 0.5f);
    // A one-shot does not occupy the source, which is why the two plays can overlap.
    EXPECT_FALSE(body.clip());
}

TEST_F(SoundTest, PlaySoundDelayedMakesTheClipTheSourcesOwnAndBringsItToTheEffectsVolume) {
    PlayerEntity::LocalConfig.sfxVolume = 0.6f;
    Start(0.05f);
    engine::AudioSource& hand = Source("Hand");
    audio->PlaySoundDelayed(hand, "NoSuchSound", 0.1f);
    // Six frames are 0.3 s, longer than the delay and the volume change of the valid call below,
    // so an effect that was merely late would show.
    Frames(6);
    EXPECT_FALSE(hand.clip());
    EXPECT_FLOAT_EQ(hand.volume(), 1.0f);

    audio->PlaySoundDelayed(hand, "EatingSound", 0.1f);
    // The clip is assigned within the call, though playback waits for the delay.
    EXPECT_EQ(hand.clip()->key, "EatingSound");
    EXPECT_TRUE(output.plays().empty());
    Frames(2);  // 0.1 s: halfway to the effects volume, and started
    // Going from 1.0 to 0.6, halfway is 1.0 - 0.4 / 2 = 0.8.
    EXPECT_NEAR(hand.volume(), 0.8f, kTolerance);
    ASSERT_EQ(output.PlaysOf("EatingSound").size(), 1u);
    EXPECT_FALSE(output.plays()[0].oneShot);
    Frames(3);
    EXPECT_FLOAT_EQ(hand.volume(), 0.6f);
}

// Mended: these look the key up and would otherwise fail on a key the list lacks.
struct UnknownKeyCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*play)(AudioManager&);
};

void PrintTo(const UnknownKeyCase& c, std::ostream* os) {
    *os << c.what;
}

class UnknownKey : public SoundTest, public ::testing::WithParamInterface<UnknownKeyCase> {};

TEST_P(UnknownKey, IsLoggedOnceAndChangesNothing) {
    Start();
    audio->PlayB("Brave");
    audio->PlayA("Ambient_Forest");
    FramesUntil([&] { return !audio->crossFading(); });
    output.ClearPlays();
    // Cleared after the set-up so that the count below covers just the two calls under test.
    log.Clear();

    GetParam().play(*audio);
    // The repeat is the point: a key asked for again must not fill the log with the same warning.
    GetParam().play(*audio);
    int warnings = 0;
    for (const engine::LogLine& line : log.lines())
        if (line.text.find("no sound 'Silence'") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(output.plays().empty());
    // PlayA has to refuse the key before it flips the channels or starts a fade, or the running
    // ambience would be lost.
    EXPECT_FALSE(audio->crossFading());
    EXPECT_EQ(Playing(audio->channelB()), "Brave");
    EXPECT_FLOAT_EQ(audio->channelB()->volume(), 1.0f);
    EXPECT_EQ(Playing(audio->activeAmbient()), "Ambient_Forest");
    EXPECT_FLOAT_EQ(audio->activeAmbient()->volume(), 0.75f);
}

// These are the three calls that warn about a missing key; PlaySound has its own test above.
INSTANTIATE_TEST_SUITE_P(
    Sound, UnknownKey,
    ::testing::Values(UnknownKeyCase{"PlayB", [](AudioManager& a) { a.PlayB("Silence"); }},
                      UnknownKeyCase{"PlayOneShot",
                                     [](AudioManager& a) { a.PlayOneShot("Silence"); }},
                      UnknownKeyCase{"PlayA", [](AudioManager& a) { a.PlayA("Silence"); }}));

}  // namespace
}  // namespace tharnvale
