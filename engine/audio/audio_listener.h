#pragma once
// Where the game hears from. Its volume scales every sound; there is one listener at a
// time (a second one is a warning and the newest wins).

#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
public:
    // The volume of the current engine's listener, 0..1; kept by the mixer, so it holds
    // also while no listener component exists.
    static float volume();
    static void SetVolume(float volume);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
