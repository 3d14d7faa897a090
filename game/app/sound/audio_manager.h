#pragma once
// The game's sound service: every clip by key, ambient loops on two cross-fading channels,
// music and jingles on one music channel, and effect sounds on sources owned by others (the
// interface, a character's hand or body, an effect object).
//
// Init runs once, after the settings record is loaded: it adds the three channels to the
// manager's object (both ambient channels looping at 1, the music channel looping at 0.75),
// fills the dictionary from the audio data asset (SetAudios) and takes the player's volumes
// (ResetVolume, which the settings window calls again on every change).
//
// Fades advance once per frame on the scaled frame time (a time scale of 0 holds them). At
// most one ambient cross-fade and one music fade-out run at a time; a new one stops the old
// where it stands. The cross-fade lowers the active channel by its start volume over the
// fade time and brings the other up to the player's ambient volume, never above it.
//
// Unknown keys: PlaySound and PlaySoundDelayed stay silent; PlayA, PlayB and PlayOneShot log
// a key once and change nothing.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/base/singleton.h"

namespace engine {
class AudioSource;
}

namespace tharnvale {

class AudioManager final : public Singleton<AudioManager> {
public:
    static constexpr float kAmbientStartVolume = 1.0f;
    static constexpr float kMusicStartVolume = 0.75f;
    static constexpr float kEffectVolumeSeconds = 0.2f;  // PlaySoundDelayed's volume tween
    static constexpr float kMusicFadeOutSeconds = 1.0f;  // StopPlayB

    void Init();
    void SetAudios();
    void ResetVolume();

    // Effect sounds on a source of the caller's: once, over whatever it plays, scaled by the
    // interface volume; or as its clip after a delay in seconds, its volume moving to the
    // effects volume.
    void PlaySound(engine::AudioSource& source, std::string_view key);
    void PlaySoundDelayed(engine::AudioSource& source, std::string_view key, float delay);

    // Ambience: cross-fades to the key unless the active channel already holds it.
    // `crossFade` is accepted for the callers' sake; every change cross-fades.
    void PlayA(std::string_view key, bool crossFade = true);
    // The active ambient channel loses its clip and falls silent at once.
    void StopPlayA();
    // Music from the start, looping, at the music volume.
    void PlayB(std::string_view key);
    // A jingle on the music channel, once, at the music volume (also after a fade-out).
    void PlayOneShot(std::string_view key);
    // Fades the music channel out over a second, then stops it.
    void StopPlayB();

    bool inited() const { return inited_; }
    engine::AudioSource* channelA() const { return channelA_.get(); }
    engine::AudioSource* channelAD() const { return channelAD_.get(); }
    engine::AudioSource* channelB() const { return channelB_.get(); }
    // The ambient channel that plays the current ambience: channelA while swaped.
    engine::AudioSource* activeAmbient() const;
    engine::AudioSource* fadingAmbient() const;
    bool swaped() const { return swaped_; }
    bool crossFading() const { return chA_.IsRunning(); }
    bool fadingOut() const { return chB_.IsRunning(); }
    const engine::AudioClip* FindSound(std::string_view key) const;
    size_t soundCount() const { return soundDictionary_.size(); }

    float musicVolume() const { return musicVolume_; }
    float sfxVolume() const { return sfxVolume_; }
    float ambientVolume() const { return ambientVolume_; }
    float interfaceVolume() const { return interfaceVolume_; }

private:
    engine::Routine Fade(engine::AudioClip clip, float FadeTime);
    engine::Routine FadeOut(engine::Ref<engine::AudioSource> audioSource, float FadeTime);
    // The clip of a key that must be known; an unknown one is logged once per key.
    const engine::AudioClip* RequireSound(std::string_view key, std::string_view what);
    void StopFadeOut();
    void PlayOnMusicChannel(const engine::AudioClip& clip, bool loop);

    bool inited_ = false;
    engine::Ref<engine::AudioSource> channelA_;
    engine::Ref<engine::AudioSource> channelAD_;
    engine::Ref<engine::AudioSource> channelB_;
    std::map<std::string, engine::AudioClip, std::less<>> soundDictionary_;
    std::set<std::string, std::less<>> reportedKeys_;
    engine::RoutineHandle chA_;
    engine::RoutineHandle chB_;
    float musicVolume_ = 1.0f;
    float sfxVolume_ = 1.0f;
    float ambientVolume_ = 0.75f;
    float interfaceVolume_ = 0.75f;
    bool swaped_ = false;
};

}  // namespace tharnvale
