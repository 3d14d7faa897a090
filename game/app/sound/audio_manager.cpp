#include "game/app/sound/audio_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"

namespace tharnvale {

void AudioManager::Init() {
    inited_ = true;
    engine::Log::Info("Sound manager ready");
}

void AudioManager::PlayB(std::string_view key) {
    musicKey_ = key;
    engine::Log::Info("Music: " + musicKey_);
}

void AudioManager::PlaySound(engine::AudioSource& source, std::string_view key) {
    source.PlayOneShot(key);
}

void AudioManager::PlaySoundDelayed(engine::AudioSource& source, std::string_view key,
                                    float delay) {
    if (source.SetClip(key)) source.PlayDelayed(delay);
}

ENGINE_COMPONENT(AudioManager);

}  // namespace tharnvale
