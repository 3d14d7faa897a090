#include "game/app/app_helper.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tweens.h"
#include "game/app/ads/ads_tp_manager.h"
#include "game/app/death_services_link.h"
#include "game/app/game_state_switcher.h"
#include "game/app/player_progress_link.h"
#include "game/app/room_game_links.h"
#include "game/app/sound/audio_manager.h"
#include "game/app/ui_service_links.h"
#include "game/app/world_object_links.h"
#include "game/base/sound_keys.h"
#include "game/characters/entity/entity_manager_player_link.h"
#include "game/characters/entity/entity_manager_world_link.h"
#include "game/characters/player/main_character_kind.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/realtime_db_processor.h"
#include "game/progression/player_entity.h"
#include "game/world/stream_receivers.h"

namespace tharnvale {

using engine::Log;

namespace {

// Lower folders reach the application object through IApplication; linking this file is
// what makes it the provider.
const bool providerRegistered = [] {
    IApplication::SetProvider([]() -> IApplication& { return Singleton<AppHelper>::Current(); });
    return true;
}();

}  // namespace

void AppHelper::Awake() {
    // Worker threads post through Current(), which must find this instance cached: the
    // scene search it would otherwise make is for the main thread only.
    Singleton<AppHelper>::Current();
    IApplication::Open(*this);
    std::vector<std::string> errors;
    gameData_ = GameData::Load(gameObject().engine().assets(), &errors);
    GameData::SetCurrent(gameData_);
    for (const std::string& error : errors) Log::Error(error);
}

AdsTPManager& AppHelper::AdsManager() {
    engine::Engine& engine = engine::Engine::Current();
    AppHelper* app = engine.FindFirst<AppHelper>();
    if (app && app->ads_) return *app->ads_.get();
    AdsTPManager* ads = engine.FindFirst<AdsTPManager>();
    if (!ads) {
        engine::SceneObject& holder = app ? app->gameObject() : engine.CreateObject("AdsTPManager");
        ads = holder.AddComponent<AdsTPManager>();
    }
    if (app) app->ads_ = ads;
    return *ads;
}

void AppHelper::OnEnable() {
    StartUp();
}

AppHelper::~AppHelper() {
    IApplication::Close(*this);
}

void AppHelper::OnDestroy() {
    // From here on a worker's post is dropped: its game is going away with this object.
    IApplication::Close(*this);
    // What the start-up sequence set up goes with the object that ran it: a later engine
    // (a test, a restart) must not apply settings through presets of a screen it never read.
    if (!inited_) return;
    screenPresets_.reset();
    settingsRoutine_ = {};
}

void AppHelper::StartUp() {
    if (inited_) return;
    Log::Info("Application start-up");
    engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::BelowNormal);
    PlayerEntity::LoadPlayerLocalConfigs();
    InstallUIServiceLinks();
    InstallWorldObjectLinks();
    InstallRoomGameLinks();
    AudioManager& audio = Singleton<AudioManager>::Current();
    audio.Init();
    audio.PlayB(SoundKeys::Brave);
    screenPresets_ =
        ComputeScreenPresets(engine::Screen::nativeWidth(), engine::Screen::nativeHeight());
    CharacterStaticInfo::Init(gameData_.CharacterBalance, gameData_.CharacterViewData,
                              gameData_.CharacterInfoAttack);
    PlayerEntity::LoadPlayerLocalData();
    Singleton<EntityObjectsSystem>::Current().Init(gameData_);
    // The world entry and the states reach the characters through the entity manager and
    // the player's progress through the player operations.
    EntityManagerWorldLink::Install();
    DeathServicesLink::Install();
    InstallMainCharacterKind();
    EntityManagerPlayerLink::Install();
    PlayerOperatorProgressLink::Install();
    // What other peers' streams bring reaches the characters through each entity manager.
    InstallStreamReceivers();
    engine::Engine::Current().System<engine::Tweens>();
    // The state machine is built by the first per-frame step, which this post wakes.
    DeferredInvoke(engine::Bind(this, &AppHelper::InitStateMachine));
    inited_ = true;
}

void AppHelper::InitStateMachine() {
    GameStateSwitcher::Init(engine::Bind(this, &AppHelper::OnStateMachineReady));
}

void AppHelper::VisitFields(engine::FieldVisitor& v) {
    v("requestEnterGameState", requestEnterGameState);
}

void AppHelper::OnStateMachineReady() {
    if (!requestEnterGameState) {
        // Nothing is pending: the next and the current state are the same.
        nextGameState_ = currentGameState_;
        nwm_ = false;
        Log::Info("AppHelper: no first state is requested; the scene's own start stays");
        return;
    }
    nextGameState_ = GameStates::EnterGameState;
    nwm_ = false;
    Wake();
}

void AppHelper::DeferredInvoke(engine::Action<> action) {
    // Appended before the wake-up, so a step that sees the flag cleared also finds the action.
    queue_.Post(std::move(action), true);
    Wake();
}

void AppHelper::AddNextState(GameStates nextState, bool nwm) {
    nextGameState_ = nextState;
    nwm_ = nwm;
    Wake();
}

void AppHelper::RestartCurrentState() {
    AddNextState(currentGameState_, true);
}

void AppHelper::GoOffline() {
    GoIdleIfNothingWaits();
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
}

void AppHelper::GOOnline() {
    GoIdleIfNothingWaits();
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
}

void AppHelper::CheckVersion(engine::Action<bool> checked) {
    Singleton<RealtimeDbProcessor>::Current().CheckVersion([checked](int version) {
        IApplication::Post(
            [checked, version] { checked(version == Version || version == SupVersion); });
    });
}

void AppHelper::Wake() {
    std::lock_guard lock(queue_.Mutex());
    disabled_.store(false);
}

void AppHelper::GoIdleIfNothingWaits() {
    std::lock_guard lock(queue_.Mutex());
    if (queue_.EmptyLocked()) disabled_.store(true);
}

void AppHelper::Update() {
    if (disabled_.load()) return;
    if (DrainDeferred()) GoIdleIfNothingWaits();

    if (nextGameState_ == currentGameState_ && !nwm_) return;
    nwm_ = false;
    // Before the change: a request made while the state machine runs clears it again and
    // is carried out at the next step.
    GoIdleIfNothingWaits();
    const GameStates state = nextGameState_;
    GameStateSwitcher::ChangeGameState(state);
    currentGameState_ = state;
}

bool AppHelper::DrainDeferred() {
    bool ran = false;
    // Each action leaves the queue before it runs, so one that fails never runs again; the
    // others still run.
    while (std::optional<engine::Action<>> next = queue_.TakeNext()) {
        ran = true;
        engine::DeferredQueue::RunGuarded(*next, "A deferred action failed");
    }
    return ran;
}

ENGINE_COMPONENT(AppHelper);

}  // namespace tharnvale
