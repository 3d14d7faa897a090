#pragma once
// A sound emitter on a scene object: one clip of its own (play, delayed play, pause, stop,
// loop) and any number of overlapping one-shots. The mixer (Audio) records every start and
// runs the clock that ends each sound after its length / pitch; each sound is also a voice
// on the mixer's output, if it has one, which hears every change as it is made. The output
// plays at pitch 1 from the start: pitch and SetTime only move the clock.
//
// Scene fields: "clip" (key), "volume", "pitch", "loop", "mute", "playOnAwake".

#include <optional>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/attached_list.h"
#include "engine/core/component.h"

namespace engine {

class Audio;

class AudioSource : public Component {
public:
    const std::optional<AudioClip>& clip() const { return clip_; }
    // A different clip stops the source's own sound (one-shots play on).
    void SetClip(std::optional<AudioClip> clip);
    // False, with a warning, for an unknown key; the source is then left without a clip.
    bool SetClip(std::string_view key);

    float volume() const { return volume_; }
    // Kept within 0..1 (NaN counts as 0).
    void SetVolume(float volume);
    float pitch() const { return pitch_; }
    // Playback speed, within -3..3; backwards counts as forwards here.
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // A muted source plays on in silence.
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    // What is heard now: volume times the listener's, 0 when muted.
    float audibleVolume() const;

    // From the start, also when already playing or paused. No clip: silence.
    void Play();
    // Starts after that many seconds; the source counts as playing while it waits.
    void PlayDelayed(float seconds);
    // Overlaps whatever plays; the source's clip and volume are unchanged.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // False, with a warning, for an unknown key (nothing plays).
    bool PlayOneShot(std::string_view key, float volumeScale = 1.0f);
    // Everything, one-shots and a pending delayed start included.
    void Stop();
    void Pause();
    void UnPause();

    // True while the clip sounds or waits for its delayed start, or a one-shot sounds.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position of the source's own clip in seconds.
    float time() const { return position_; }
    void SetTime(float seconds);

    // One step of the clock; the mixer calls it at the start of each frame.
    void Advance(float seconds);
    // Hands the output what each sound is heard at now (the mixer calls it when the
    // listener's volume changes).
    void RefreshVoices();

    void VisitFields(FieldVisitor& visitor) override;

    // Its place in the mixer's list of sources: no look-up when a pooled effect comes and
    // goes.
    AttachedSlot attachedSlot;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class Main { Stopped, Waiting, Playing };
    struct OneShot {
        float played;  // seconds of clip, at pitch 1
        float length;
        float scale;
        VoiceId voice;
    };

    Audio& mixer() const;
    // Starts the clip as if it had begun `secondsAgo` seconds back.
    void StartMain(float secondsAgo);
    void MoveMain(float played);
    float Heard(float scale) const;
    // Whether anything it plays may be on the output (one-shots count without one too).
    bool hasVoices() const;
    void StopVoices();
    void PauseVoices(bool paused);

    std::optional<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;

    Main main_ = Main::Stopped;
    bool paused_ = false;
    float delayLeft_ = 0.0f;
    float position_ = 0.0f;
    std::vector<OneShot> oneShots_;
    VoiceId mainVoice_ = 0;
};

}  // namespace engine
