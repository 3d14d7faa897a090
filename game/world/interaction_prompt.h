#pragma once
// The floating prompt of a world object that the player's body walks into, shared by every
// kind that shows one: up at the object's position plus its `offset`, keyed by its `Guid`,
// its press raising the object's `onInteractiveActived` while the object lives; `showed`
// tells whether it is up. Putting it up again first takes the object's own one down, so
// one prompt stays.

#include <memory>

#include "engine/core/transform.h"
#include "game/world/world_screens.h"

namespace tharnvale {

template <class Object>
void PutPromptUp(Object& object) {
    IWorldScreens& screens = WorldScreens::Current();
    if (object.showed) screens.PromptDown(object.Guid);
    screens.PromptUp(object.transform().position() + object.offset, object.Guid, object.atlas,
                     object.nameIcon, object.text, [life = std::weak_ptr(object.life()), &object] {
                         if (auto flag = life.lock(); flag && flag->alive)
                             object.onInteractiveActived.Raise();
                     });
    object.showed = true;
}

template <class Object>
void TakePromptDown(Object& object) {
    WorldScreens::Current().PromptDown(object.Guid);
    object.showed = false;
}

}  // namespace tharnvale
