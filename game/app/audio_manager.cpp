/*
 * Keeps a record of what start-up asks for; PlayB does not check that Init ran, and a later key
 * replaces the earlier one.
 */
#include "game/app/audio_manager.h"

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

ENGINE_COMPONENT(AudioManager);

}  // namespace tharnvale
