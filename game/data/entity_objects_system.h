#pragma once
// The object pool and look-ups, reduced to the start-up's call: pools and look-ups come
// with the game data.

#include "game/app/singleton.h"

namespace tharnvale {

class EntityObjectsSystem final : public Singleton<EntityObjectsSystem> {
public:
    void Init();
    bool inited() const { return inited_; }

private:
    bool inited_ = false;
};

}  // namespace tharnvale
