/*
 * Runs the source's own sound as a small state machine (stopped, waiting, playing) beside a list
 * of one-shots, and mirrors changes to the mixer's voices. Immediate and delayed starts both end
 * in StartMain, which records the sound and opens its voice. Advance then moves the clocks and
 * closes each voice when its sound ends. Pausing is a flag of its own laid over all of this, so a
 * paused sound or delay resumes where it was.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace engine {
namespace {

// A sound this close to its end has ended: about half a sample at 48 kHz, so that frame
// times summing to the length in decimal (5 x 0.1 s for a 0.5 s clip) end it on time.
constexpr float kEndSlack = 1e-5f;

float Clean(float v, float lo, float hi) {
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

}  // namespace

Audio& AudioSource::mixer() const {
    return gameObject().engine().System<Audio>();
}

void AudioSource::SetClip(std::optional<AudioClip> clip) {
    // Clips compare by key and length, so setting an equal one lets the sound run on. A different
    // one also drops a pending delayed start.
    if (clip != clip_) {
        main_ = Main::Stopped;
        position_ = 0.0f;
        if (mainVoice_) mixer().StopVoice(mainVoice_);
    }
    clip_ = std::move(clip);
}

bool AudioSource::SetClip(std::string_view key) {
    std::optional<AudioClip> clip = mixer().FindClip(key);
    const bool found = clip.has_value();
    SetClip(std::move(clip));
    return found;
}

void AudioSource::SetVolume(float volume) {
    volume_ = Clean(volume, 0.0f, 1.0f);
    RefreshVoices();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (mainVoice_) mixer().SetVoiceLoop(mainVoice_, loop);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    RefreshVoices();
}

float AudioSource::Heard(float scale) const {
    // The cap is needed because a one-shot's scale may exceed 1: volume 0.8 at scale 2 gives 1.6,
    // heard as 1. It comes after the listener's volume, so at 0.5 the same sound is heard at 0.8.
    return mute_ ? 0.0f : std::min(1.0f, volume_ * scale * mixer().listenerVolume());
}

bool AudioSource::hasVoices() const {
    return mainVoice_ || !oneShots_.empty();
}

void AudioSource::RefreshVoices() {
    if (!hasVoices()) return;
    Audio& audio = mixer();
    audio.SetVoiceVolume(mainVoice_, Heard(1.0f));
    for (const OneShot& s : oneShots_) audio.SetVoiceVolume(s.voice, Heard(s.scale));
}

void AudioSource::StopVoices() {
    if (!hasVoices()) return;
    Audio& audio = mixer();
    audio.StopVoice(mainVoice_);
    for (OneShot& s : oneShots_) audio.StopVoice(s.voice);
}

void AudioSource::PauseVoices(bool paused) {
    if (!hasVoices()) return;
    Audio& audio = mixer();
    audio.SetVoicePaused(mainVoice_, paused);
    for (const OneShot& s : oneShots_) audio.SetVoicePaused(s.voice, paused);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, -3.0f, 3.0f);
}

float AudioSource::audibleVolume() const {
    return mute_ ? 0.0f : volume_ * mixer().listenerVolume();
}

void AudioSource::Play() {
    UnPause();
    // The old voice must end before StartMain overwrites its id, or nothing could stop it any
    // more. The UnPause above also resumes paused one-shots.
    mixer().StopVoice(mainVoice_);
    if (!clip_) {
        main_ = Main::Stopped;
        return;
    }
    StartMain(0.0f);
}

void AudioSource::PlayDelayed(float seconds) {
    // Written as a negation so that NaN, like zero or less, starts at once.
    if (!(seconds > 0.0f)) return Play();
    UnPause();
    mixer().StopVoice(mainVoice_);
    if (!clip_) {
        main_ = Main::Stopped;
        return;
    }
    main_ = Main::Waiting;
    delayLeft_ = seconds;
    position_ = 0.0f;
}

// Needs a clip: each caller checks for one first.
void AudioSource::StartMain(float secondsAgo) {
    main_ = Main::Playing;
    position_ = 0.0f;
    mixer().Record(*this, *clip_, volume_, false);
    mainVoice_ = mixer().StartVoice(*clip_, Heard(1.0f), loop_);
    // Clock seconds become clip seconds through the pitch: a start 0.05 s ago at pitch 2 is
    // already 0.1 s into the clip.
    if (secondsAgo > 0.0f) MoveMain(secondsAgo * std::fabs(pitch_));
}

void AudioSource::MoveMain(float played) {
    const float length = clip_ ? clip_->length : 0.0f;
    position_ += played;
    if (position_ < length - kEndSlack) return;
    // A looping clip of length 0 takes the other branch and stops, since std::fmod by 0 gives NaN.
    if (loop_ && length > 0.0f) {
        // The overshoot carries into the next round: position 0.6 in a 0.5 s clip becomes 0.1. A
        // position within the slack just below the length would come out of std::fmod unchanged
        // and wrap again on the next step, so it goes to 0. The voice is not restarted, as it was
        // told to loop.
        position_ = position_ >= length ? std::fmod(position_, length) : 0.0f;
    } else {
        main_ = Main::Stopped;
        position_ = 0.0f;
        mixer().StopVoice(mainVoice_);
    }
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    const float scale = Clean(volumeScale, 0.0f, 1e6f);
    mixer().Record(*this, clip, volume_ * scale, true);
    oneShots_.push_back({0.0f, clip.length, scale, mixer().StartVoice(clip, Heard(scale), false)});
}

bool AudioSource::PlayOneShot(std::string_view key, float volumeScale) {
    std::optional<AudioClip> clip = mixer().FindClip(key);
    if (!clip) return false;
    PlayOneShot(*clip, volumeScale);
    return true;
}

void AudioSource::Stop() {
    // Must come before the list is cleared, which discards the one-shots' voice ids.
    StopVoices();
    main_ = Main::Stopped;
    paused_ = false;
    position_ = 0.0f;
    delayLeft_ = 0.0f;
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    paused_ = true;
    PauseVoices(true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    PauseVoices(false);
}

bool AudioSource::isPlaying() const {
    return !paused_ && (main_ != Main::Stopped || !oneShots_.empty());
}

void AudioSource::SetTime(float seconds) {
    const float length = clip_ ? clip_->length : 0.0f;
    position_ = Clean(seconds, 0.0f, length);
}

void AudioSource::Advance(float seconds) {
    // Pausing holds the delay as well as the sounds. At pitch 0 the sounds stand still, but a
    // delay still runs down.
    if (paused_ || !(seconds > 0.0f)) return;
    const float played = seconds * std::fabs(pitch_);
    for (OneShot& s : oneShots_) {
        s.played += played;
        if (s.voice && s.played >= s.length - kEndSlack) mixer().StopVoice(s.voice);
    }
    // Uses the same test as the loop above, so a one-shot is dropped only after its voice was
    // stopped.
    std::erase_if(oneShots_, [](const OneShot& s) { return s.played >= s.length - kEndSlack; });

    if (main_ == Main::Waiting) {
        // The delay counts plain seconds, whatever the pitch. With a delay of 0.25 and frames of
        // 0.1, the third frame leaves -0.05, so the clip starts as if 0.05 s ago.
        delayLeft_ -= seconds;
        if (delayLeft_ > 0.0f) return;
        const float after = -delayLeft_;
        delayLeft_ = 0.0f;
        // Reading the fields can empty the clip without changing the state, so a waiting source
        // may have none by now.
        if (!clip_) {
            main_ = Main::Stopped;
            return;
        }
        StartMain(after);
    } else if (main_ == Main::Playing) {
        MoveMain(played);
    }
}

void AudioSource::VisitFields(FieldVisitor& v) {
    std::string key = clip_ ? clip_->key : std::string();
    v("clip", key);
    v("volume", volume_);
    v("pitch", pitch_);
    v("loop", loop_);
    v("mute", mute_);
    v("playOnAwake", playOnAwake_);
    // Reading wrote straight into the members. The setters bring the values into range and pass
    // them to running voices; SetVolume covers the mute flag too, as it refreshes what is heard.
    if (!v.reading()) return;
    SetLoop(loop_);
    SetVolume(volume_);
    SetPitch(pitch_);
    if (key.empty())
        clip_.reset();
    else if (!clip_ || clip_->key != key)
        SetClip(std::string_view(key));
}

void AudioSource::OnEnable() {
    mixer().Attach(*this);
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    // Ends a pending delay and all one-shots too; enabling again starts a sound only through
    // playOnAwake.
    Stop();
    mixer().Detach(*this);
}

// A source that played while disabled still holds its voices.
void AudioSource::OnDestroy() {
    StopVoices();
}

ENGINE_COMPONENT(AudioSource);

}  // namespace engine
