#pragma once
// What the game states use of the managers around them, in one place: the four executors of
// their task lists, the room service's disconnect, the two sound channels' stops, and the
// splash screen.
//
// Tests point the executors at fakes with OverrideExecutors; null entries keep the real ones.

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/core/action.h"
#include "game/base/state_task_executor.h"

namespace tharnvale {

class TaskListExecutor;
class WorldEntry;

struct StateExecutors {
    IStateTaskExecutor* ui = nullptr;
    IStateTaskExecutor* loader = nullptr;
    IStateTaskExecutor* camera = nullptr;
    IStateTaskExecutor* entities = nullptr;
};

namespace states {

// Null when the window manager is missing (logged at the list that needs it).
IStateTaskExecutor* UI();
IStateTaskExecutor& Loader();
IStateTaskExecutor& Camera();
IStateTaskExecutor& Entities();
void OverrideExecutors(const StateExecutors& executors);

// A list named `name` over the executors in order; a missing one (null) is left out with an
// error naming the list.
std::shared_ptr<TaskListExecutor> List(const std::string& name,
                                       std::initializer_list<IStateTaskExecutor*> executors);
// The standard dispose list: window manager, camera, entity manager.
std::shared_ptr<TaskListExecutor> StandardDisposeList();

// The entity manager's world entry (death status, location name, resurrection position).
WorldEntry& World();

// Leaves the room of the room service; the report comes through the application's queue,
// whether or not the player was in a room (the offline room answers at once).
void RoomDisconnect(engine::Action<> disconnected);
void StopPlayA();
void StopPlayB();
// The launch picture, over everything and taking every touch, from a lost connection until
// the login state's logic pass hides it (with nothing else to do between the two).
void ShowSplash();
void HideSplash();

// Steps several states share.
// The login scene, loaded directly through the engine (the scene loader keeps its record),
// the settings applied, the login window shown exclusively.
void ShowLoginScreen();
void EnableUICamera();
// The player's character rises when the stored death status is -1, else the stored death
// is applied; then its health is the saved percentage.
void ReviveOrApplyDeath();
void SetSavedHealth();
// Interstitial, then the rewarded video requested when none is loaded.
void ShowWorldAdverts(bool interstitial, bool loadVideo);

}  // namespace states
}  // namespace tharnvale
