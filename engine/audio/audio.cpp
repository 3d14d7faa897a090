/*
 * Sits between the sources and the optional output: sources report each start here, get a voice id
 * back and pass later changes through that id. Each frame the sources' clocks move on first and
 * the output is updated after them. The id 0 means no voice, and the voice calls skip it as they
 * skip a missing output, so sources need not ask whether sound is on. Records are written in
 * either case.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {

Audio::Audio(Engine& engine) : engine_(engine) {}

// The output goes first: sources that outlive the mixer must not reach it.
Audio::~Audio() {
    output_.reset();
}

const AudioClipLibrary& Audio::library() {
    if (!library_) {
        std::string error;
        std::optional<Json> json = engine_.assets().ReadJson(kClipsFile, &error);
        if (!json) {
            // The empty library counts as loaded, so a failed read is neither tried nor logged
            // again.
            Log::Error(error + " (no sound clips: every sound will be silent)");
            library_.emplace();
        } else {
            std::vector<std::string> errors;
            library_ = AudioClipLibrary::Parse(*json, kClipsFile, &errors);
            for (const std::string& e : errors) Log::Error(e);
        }
    }
    return *library_;
}

std::optional<AudioClip> Audio::FindClip(std::string_view key) {
    // Hands out a copy, so a source's clip does not depend on where the library stores its own.
    if (const AudioClip* clip = library().Find(key)) return *clip;
    if (warnedKeys_.insert(std::string(key)).second)
        Log::Warning("Unknown sound clip '" + std::string(key) + "' (not in " + kClipsFile +
                     "); nothing plays");
    return std::nullopt;
}

void Audio::SetListenerVolume(float volume) {
    // std::clamp would let NaN through, so it is turned into silence first.
    listenerVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    // Without an output there is nothing to refresh: sources read the listener volume whenever
    // they work out a level.
    if (!output_) return;
    sources_.ForEach([](AudioSource& s) { s.RefreshVoices(); });
}

void Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_ = std::move(output);
}

VoiceId Audio::StartVoice(const AudioClip& clip, float volume, bool loop) {
    if (!output_) return 0;
    // Counting up before use makes the first id 1 and keeps 0 free. The count runs on when the
    // output is replaced, so an id from the old output never names a sound on the new one.
    const VoiceId voice = ++lastVoice_;
    output_->Play(voice, clip, volume, loop);
    return voice;
}

void Audio::StopVoice(VoiceId& voice) {
    if (voice && output_) output_->Stop(voice);
    voice = 0;
}

void Audio::SetVoiceVolume(VoiceId voice, float volume) {
    if (voice && output_) output_->SetVolume(voice, volume);
}

void Audio::SetVoiceLoop(VoiceId voice, bool loop) {
    if (voice && output_) output_->SetLoop(voice, loop);
}

void Audio::SetVoicePaused(VoiceId voice, bool paused) {
    if (voice && output_) output_->SetPaused(voice, paused);
}

std::vector<PlayRecord> Audio::PlaysOf(std::string_view clip) const {
    std::vector<PlayRecord> out;
    for (const PlayRecord& r : plays_)
        if (r.clip == clip) out.push_back(r);
    return out;
}

std::string Audio::PlayLog() const {
    std::string out;
    for (const PlayRecord& r : plays_) out += Describe(r) + "\n";
    return out;
}

void Audio::FrameBegin() {
    const float dt = engine_.time().unscaledDeltaTime;
    sources_.Tidy();
    // Advancing runs no game code, so the list cannot change underneath.
    sources_.ForEach([dt](AudioSource& s) { s.Advance(dt); });
    // Comes after the clocks, so the output already has this frame's stops and delayed starts.
    if (output_) output_->Update();
}

void Audio::Attach(AudioSource& source) {
    sources_.Attach(source);
}

void Audio::Detach(AudioSource& source) {
    sources_.Detach(source);
}

void Audio::Attach(AudioListener& listener) {
    if (listener_ && listener_ != &listener)
        Log::Warning("Two audio listeners: '" + listener_->name() + "' and '" + listener.name() +
                     "'; the game hears through '" + listener.name() + "'");
    listener_ = &listener;
}

void Audio::Detach(AudioListener& listener) {
    // Only the current listener clears the reference. If A and then B attach, detaching A keeps B,
    // while detaching B leaves none: A does not come back by itself.
    if (listener_ == &listener) listener_.reset();
}

void Audio::Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot) {
    PlayRecord r;
    r.time = engine_.time().unscaledTime;
    r.source = source.name();
    r.sourceId = source.gameObject().GetInstanceID();
    r.clip = clip.key;
    r.volume = volume;
    // A volume of 0.8 under a listener volume of 0.5 is recorded as 0.4 heard.
    r.audible = source.mute() ? 0.0f : volume * listenerVolume_;
    r.pitch = source.pitch();
    r.oneShot = oneShot;
    r.loop = !oneShot && source.loop();
    plays_.push_back(std::move(r));
}

}  // namespace engine
