#pragma once
// The sound manager, reduced to what the start-up sequence calls: the channels, clips and
// volumes come with the sound subsystem itself. Until then it only notes the music asked for.

#include <string>
#include <string_view>

#include "game/app/singleton.h"

namespace tharnvale {

class AudioManager final : public Singleton<AudioManager> {
public:
    void Init();
    void PlayB(std::string_view key);

    bool inited() const { return inited_; }
    const std::string& musicKey() const { return musicKey_; }

private:
    bool inited_ = false;
    std::string musicKey_;
};

}  // namespace tharnvale
