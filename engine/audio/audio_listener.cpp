/*
 * Reads and sets the volume on the current engine's mixer, while enabling and disabling attach and
 * detach the component at the mixer of its own object's engine.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"

namespace engine {

float AudioListener::volume() {
    return Engine::Current().System<Audio>().listenerVolume();
}

void AudioListener::SetVolume(float volume) {
    Engine::Current().System<Audio>().SetListenerVolume(volume);
}

void AudioListener::OnEnable() {
    gameObject().engine().System<Audio>().Attach(*this);
}

void AudioListener::OnDisable() {
    gameObject().engine().System<Audio>().Detach(*this);
}

ENGINE_COMPONENT(AudioListener);

}  // namespace engine
