/*
 * Plays ambience, music and one-off effects by looking up string keys in a dictionary of clips.
 * Init adds three looping sources and has to run before the channels can play: two take turns so
 * that one ambience can fade out while the next fades in, and one carries both music and jingles.
 * swaped_ tells which ambient source is current. The fades are routines, kept in chA_ and chB_ so
 * that a new request can stop the one under way. PlaySound and PlaySoundDelayed use the caller's
 * source instead.
 */
#include "game/app/sound/audio_manager.h"

#include <algorithm>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tweens.h"
#include "game/data/storages/data_manager.h"
#include "game/data/storages/game_data.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

using engine::Log;

namespace {

// The share of a fade that one frame covers; a fade of no length completes in one frame.
float FadeStep(float fadeTime) {
    // At 0.02 s a frame and a fade of 0.5 s the share is 0.04, so the fade takes about 25 frames.
    return fadeTime > 0.0f ? engine::Time::deltaTime() / fadeTime : 1.0f;
}

engine::AudioSource& AddChannel(engine::SceneObject& object, float volume) {
    engine::AudioSource& source = *object.AddComponent<engine::AudioSource>();
    source.SetLoop(true);
    source.SetVolume(volume);
    return source;
}

}  // namespace

void AudioManager::Init() {
    // A second call would add three more sources and lose hold of the first ones.
    if (inited_) return;
    channelA_ = AddChannel(gameObject(), kAmbientStartVolume);
    channelAD_ = AddChannel(gameObject(), kAmbientStartVolume);
    channelB_ = AddChannel(gameObject(), kMusicStartVolume);
    SetAudios();
    ResetVolume();
    inited_ = true;
    Log::Info("Sound manager ready: " + std::to_string(soundDictionary_.size()) + " sounds");
}

void AudioManager::SetAudios() {
    const auto& container = GameData::Current().AudioContainer;
    if (!container) {
        Log::Error("No sound list (" + std::string(DataManager::assetAudioContainerStoragePath) +
                   "): every sound will be silent");
        return;
    }
    engine::Audio& output = gameObject().engine().System<engine::Audio>();
    for (const std::string& name : container->audioClips) {
        // A name the sound output lacks is reported by the content check, and the output
        // warns about it itself; it stays out of the dictionary.
        std::optional<engine::AudioClip> clip = output.FindClip(name);
        if (!clip) continue;
        if (!soundDictionary_.emplace(name, *clip).second)
            Log::Error("The sound list names '" + name + "' twice; the first is kept");
    }
}

void AudioManager::ResetVolume() {
    const PlayerData& settings = PlayerEntity::LocalConfig;
    musicVolume_ = settings.musicVolume;
    sfxVolume_ = settings.sfxVolume;
    ambientVolume_ = settings.ambientVolume;
    interfaceVolume_ = settings.interfaceVolume;
    // The channels change at once, if they exist yet; the effect and interface levels are only
    // stored and apply from the next sound played.
    if (channelB_) channelB_->SetVolume(musicVolume_);
    if (channelA_) channelA_->SetVolume(ambientVolume_);
    if (channelAD_) channelAD_->SetVolume(ambientVolume_);
}

const engine::AudioClip* AudioManager::FindSound(std::string_view key) const {
    auto it = soundDictionary_.find(key);
    return it == soundDictionary_.end() ? nullptr : &it->second;
}

const engine::AudioClip* AudioManager::RequireSound(std::string_view key, std::string_view what) {
    if (const engine::AudioClip* clip = FindSound(key)) return clip;
    // The set remembers each missing key, so a request repeated every frame warns once. It is
    // shared by ambience and music, so the warning names whichever asked first.
    if (reportedKeys_.emplace(key).second)
        Log::Warning(std::string(what) + ": no sound '" + std::string(key) + "'; nothing changes");
    return nullptr;
}

engine::AudioSource* AudioManager::activeAmbient() const {
    // While swaped_ is false, channelAD_ is the current source and channelA_ the next one to fade
    // in; each fade turns this round.
    return swaped_ ? channelA_.get() : channelAD_.get();
}

engine::AudioSource* AudioManager::fadingAmbient() const {
    return swaped_ ? channelAD_.get() : channelA_.get();
}

void AudioManager::PlaySound(engine::AudioSource& source, std::string_view key) {
    if (const engine::AudioClip* clip = FindSound(key)) source.PlayOneShot(*clip, interfaceVolume_);
}

void AudioManager::PlaySoundDelayed(engine::AudioSource& source, std::string_view key,
                                    float delay) {
    const engine::AudioClip* clip = FindSound(key);
    if (!clip) return;
    // The tween runs on after this call, so it holds a Ref and tests it: the source may be
    // destroyed meanwhile.
    engine::Ref<engine::AudioSource> target = source;
    gameObject()
        .engine()
        .System<engine::Tweens>()
        .To([target] { return target ? target->volume() : 0.0f; },
            [target](float volume) {
                if (target) target->SetVolume(volume);
            },
            sfxVolume_, kEffectVolumeSeconds)
        .SetTarget(source);
    source.SetClip(*clip);
    source.PlayDelayed(delay);
}

void AudioManager::PlayA(std::string_view key, bool /*crossFade*/) {
    engine::AudioSource* active = activeAmbient();
    if (!active) return;
    if (active->clip() && active->clip()->key == key) return;
    const engine::AudioClip* clip = RequireSound(key, "Ambience");
    if (!clip) return;
    StopRoutine(chA_);
    Log::Info("Ambience: " + clip->key);
    chA_ = StartRoutine(Fade(*clip, ambientVolume_));
}

void AudioManager::StopPlayA() {
    engine::AudioSource* active = activeAmbient();
    if (!active) return;
    // Clearing the clip lets PlayA start the same key again later; otherwise its comparison would
    // take it as still playing.
    active->SetClip(std::nullopt);
    active->SetLoop(false);
    active->Stop();
}

void AudioManager::PlayB(std::string_view key) {
    const engine::AudioClip* clip = RequireSound(key, "Music");
    if (!clip || !channelB_) return;
    Log::Info("Music: " + clip->key);
    PlayOnMusicChannel(*clip, true);
}

void AudioManager::PlayOneShot(std::string_view key) {
    const engine::AudioClip* clip = RequireSound(key, "Music channel");
    // A jingle takes the place of the music on the shared channel, and nothing here resumes the
    // music afterwards.
    if (clip && channelB_) PlayOnMusicChannel(*clip, false);
}

void AudioManager::PlayOnMusicChannel(const engine::AudioClip& clip, bool loop) {
    // A fade-out still running would take the new sound down with it, and a finished one
    // left the channel at 0: music and jingles alike are meant to be heard.
    StopFadeOut();
    channelB_->SetClip(clip);
    channelB_->SetVolume(musicVolume_);
    channelB_->SetLoop(loop);
    channelB_->Play();
}

void AudioManager::StopPlayB() {
    if (!channelB_) return;
    // Two fade-outs at once would each lower the volume and end it too early.
    StopFadeOut();
    chB_ = StartRoutine(FadeOut(channelB_, kMusicFadeOutSeconds));
}

void AudioManager::StopFadeOut() {
    StopRoutine(chB_);
    chB_ = {};
}

engine::Routine AudioManager::Fade(engine::AudioClip clip, float FadeTime) {
    engine::Ref<engine::AudioSource> faded = activeAmbient();
    engine::Ref<engine::AudioSource> inner = fadingAmbient();
    // Swapped before the first wait, so activeAmbient already names the incoming source while the
    // fade runs, and PlayA compares its key with the new clip.
    swaped_ = !swaped_;
    // Fixed for the whole fade, so that equal frames take equal parts: from 0.8 with a step of
    // 0.25 the volume goes 0.6, 0.4, 0.2, 0. A share of the current volume would only shrink
    // towards 0.
    const float startVolume = faded->volume();
    inner->SetClip(clip);
    inner->SetLoop(true);
    inner->Play();
    for (;;) {
        // Tested again after each wait, because either source can be destroyed between frames.
        if (!faded || !inner) co_return;
        if (faded->volume() <= 0.0f) {
            faded->Stop();
            co_return;
        }
        const float step = FadeStep(FadeTime);
        faded->SetVolume(faded->volume() - startVolume * step);
        // Up to the player's ambient level, read each frame so a settings change holds.
        inner->SetVolume(std::min(ambientVolume_, inner->volume() + ambientVolume_ * step));
        co_await engine::NextFrame();
    }
}

engine::Routine AudioManager::FadeOut(engine::Ref<engine::AudioSource> audioSource,
                                      float FadeTime) {
    const float startVolume = audioSource->volume();
    for (;;) {
        if (!audioSource) co_return;
        if (audioSource->volume() <= 0.0f) {
            audioSource->SetLoop(false);
            audioSource->Stop();
            co_return;
        }
        audioSource->SetVolume(audioSource->volume() - startVolume * FadeStep(FadeTime));
        co_await engine::NextFrame();
    }
}

ENGINE_COMPONENT(AudioManager);

}  // namespace tharnvale
