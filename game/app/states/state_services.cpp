/*
 * Gives the game states one way to reach the managers. The four executor getters return an
 * override when one is set and the real manager otherwise, and List turns them into a task list in
 * the order given. The remaining functions forward to sound, splash, room and advert managers or
 * perform steps that several states share, such as showing the login screen or restoring the
 * character's death status and health.
 */
#include "game/app/states/state_services.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui_camera.h"
#include "game/app/ads/ads_tp_manager.h"
#include "game/app/app_helper.h"
#include "game/app/location_controller.h"
#include "game/app/sound/audio_manager.h"
#include "game/app/task_list_executor.h"
#include "game/base/application.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/world_entry/world_entry_executor.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/online/room_service_manager.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/splash_screen.h"

namespace tharnvale::states {

using engine::Log;

namespace {

// Plain pointers that are not owned: an executor put here must outlive its use by the getters and
// by the lists built from them.
StateExecutors overrides;

}  // namespace

// The one getter that returns a pointer, since the window manager may not exist; callers pass the
// result to List, which checks it.
IStateTaskExecutor* UI() {
    if (overrides.ui) return overrides.ui;
    return UISingleton::Current();
}

IStateTaskExecutor& Loader() {
    if (overrides.loader) return *overrides.loader;
    return Singleton<LocationController>::Current();
}

IStateTaskExecutor& Camera() {
    if (overrides.camera) return *overrides.camera;
    return Singleton<CameraProccesor>::Current();
}

IStateTaskExecutor& Entities() {
    if (overrides.entities) return *overrides.entities;
    return Singleton<WorldEntryExecutor>::Current();
}

void OverrideExecutors(const StateExecutors& executors) {
    // The whole set is replaced, not merged, so passing a default StateExecutors brings back all
    // four real managers.
    overrides = executors;
}

std::shared_ptr<TaskListExecutor> List(const std::string& name,
                                       std::initializer_list<IStateTaskExecutor*> executors) {
    auto list = TaskListExecutor::Create(name);
    for (IStateTaskExecutor* executor : executors) {
        if (!executor) {
            Log::Error("Task list '" + name + "': the window manager is missing; it is left out");
            // Skipping keeps the rest of the list usable: {entities, camera, null} still runs two
            // tasks and completes.
            continue;
        }
        list->Enqueue(*executor);
    }
    return list;
}

std::shared_ptr<TaskListExecutor> StandardDisposeList() {
    return List("Dispose", {UI(), &Camera(), &Entities()});
}

WorldEntry& World() {
    // Reads the real entity manager even while Entities() is overridden, so a fake executor does
    // not change the world entry seen here.
    return Singleton<WorldEntryExecutor>::Current().worldEntry();
}

void RoomDisconnect(engine::Action<> disconnected) {
    RoomServiceManager::Disconnect(std::move(disconnected));
}

void StopPlayA() {
    Singleton<AudioManager>::Current().StopPlayA();
}

void StopPlayB() {
    Singleton<AudioManager>::Current().StopPlayB();
}

void ShowSplash() {
    Singleton<SplashScreen>::Current().ShowSplash();
}

void HideSplash() {
    Singleton<SplashScreen>::Current().HideCurrent();
}

namespace {
constexpr const char* kLoginScene = "LoginScene";
}  // namespace

void ShowLoginScreen() {
    engine::Engine::Current().scenes().Load(kLoginScene);
    AppHelper::ApplyApplicationSettings();
    if (UISingleton* ui = UISingleton::Current()) {
        if (!ui->ShowWindow(UIWindowEnum::LoginWindow))
            Log::Error("Login screen: the login window cannot be built");
    } else {
        Log::Error("Login screen: no window manager to show the login window");
    }
}

void EnableUICamera() {
    if (engine::UICamera* camera = engine::FindFirst<engine::UICamera>(true))
        camera->SetEnabled(true);
    else
        Log::Warning("No UI camera to enable");
}

void ReviveOrApplyDeath() {
    const int deadStatus = World()._deadStatus;
    IWorldCharacters& characters = WorldEntryLinks::Characters();
    // Only -1 means alive: a stored status of 0 already goes to DeadBy(0).
    if (deadStatus == -1)
        characters.ExecuteRessurection(true);
    else
        characters.DeadBy(deadStatus);
}

void SetSavedHealth() {
    WorldEntryLinks::Characters().SetHealthPercent(
        WorldEntryLinks::Progress().CurrentHealthPercent());
}

void ShowWorldAdverts(bool interstitial, bool loadVideo) {
    AdsTPManager& ads = AppHelper::AdsManager();
    if (interstitial) ads.StartInterstitialBuildShowing();
    // The check avoids a second request while a video is already built; the interstitial has no
    // such check here.
    if (loadVideo && !ads.VideoAdsBuilded()) ads.BuildVideoAds();
}

}  // namespace tharnvale::states
