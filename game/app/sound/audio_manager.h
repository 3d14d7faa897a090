#pragma once
// The sound manager, reduced to what the start-up sequence calls and the signatures the
// characters and windows play through: the channels, clips and volumes come with the sound
// subsystem itself. Until then it notes the music asked for and plays effect sounds plainly.

#include <string>
#include <string_view>

#include "game/base/singleton.h"

namespace engine {
class AudioSource;
}

namespace tharnvale {

class AudioManager final : public Singleton<AudioManager> {
public:
    void Init();
    void PlayB(std::string_view key);
    // Effect sounds on a source of the caller's: once, over whatever it plays; or as its
    // clip after a delay in seconds. An unknown key plays nothing.
    void PlaySound(engine::AudioSource& source, std::string_view key);
    void PlaySoundDelayed(engine::AudioSource& source, std::string_view key, float delay);

    bool inited() const { return inited_; }
    const std::string& musicKey() const { return musicKey_; }

private:
    bool inited_ = false;
    std::string musicKey_;
};

}  // namespace tharnvale
