#pragma once
// The static character tables, reduced to the start-up's call: the tables themselves come
// with the game data.

#include "game/app/singleton.h"

namespace tharnvale {

class CharacterStaticInfo final : public Singleton<CharacterStaticInfo> {
public:
    void Init();
    bool inited() const { return inited_; }

private:
    bool inited_ = false;
};

}  // namespace tharnvale
