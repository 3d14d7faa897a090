#pragma once
// Fakes for tests of the nine game states: executors of every state operation, the player's
// progress and the character registry, and an application object whose queue runs only when
// the test drains it. Every call is logged as "[fake] ...", beside the "[stand-in] ..." lines
// of the parts not connected yet and the offline room's own lines, so one log capture gives
// the whole order of a state's steps.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/recording_ad_service.h"
#include "game/app/ads/ads_tp_manager.h"
#include "game/app/app_helper.h"
#include "game/app/game_state.h"
#include "game/app/game_state_loader.h"
#include "game/app/game_state_switcher.h"
#include "game/app/states/state_services.h"
#include "game/base/application.h"
#include "game/base/state_task_executor.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/test_support/temp_profile.h"

namespace tharnvale::testing {

inline void Note(const std::string& call) {
    engine::Log::Info("[fake] " + call);
}

// Reports at once, or holds its ready action until Report when `holds` is set.
class JournalExecutor final : public StateTaskExecutor<JournalExecutor> {
public:
    explicit JournalExecutor(std::string label) : label_(std::move(label)) {}

    static std::span<const Row> StateOperations() {
        static constexpr Row rows[] = {
            {"EnterGameState", &JournalExecutor::EnterGameState},
            {"LoginState", &JournalExecutor::LoginState},
            {"CharacterCreationState", &JournalExecutor::CharacterCreationState},
            {"LobbyState", &JournalExecutor::LobbyState},
            {"OpenWorldState", &JournalExecutor::OpenWorldState},
            {"NexusState", &JournalExecutor::NexusState},
            {"SingleArenaState", &JournalExecutor::SingleArenaState},
            {"ArenaOneXOneState", &JournalExecutor::ArenaOneXOneState},
            {"DisconnectState", &JournalExecutor::DisconnectState},
            {"Dispose", &JournalExecutor::Dispose},
        };
        return rows;
    }
    void EnterGameState() { Run("EnterGameState"); }
    void LoginState() { Run("LoginState"); }
    void CharacterCreationState() { Run("CharacterCreationState"); }
    void LobbyState() { Run("LobbyState"); }
    void OpenWorldState() { Run("OpenWorldState"); }
    void NexusState() { Run("NexusState"); }
    void SingleArenaState() { Run("SingleArenaState"); }
    void ArenaOneXOneState() { Run("ArenaOneXOneState"); }
    void DisconnectState() { Run("DisconnectState"); }
    void Dispose() { Run("Dispose"); }

    bool holds = false;
    void Report() {
        engine::Action<> ready = std::move(pending_);
        pending_ = nullptr;
        if (ready) ready();
    }

private:
    void Run(const char* operation) {
        Note(label_ + "." + operation);
        if (holds)
            pending_ = ReadyAction();
        else
            ReadyAction()();
    }

    std::string label_;
    engine::Action<> pending_;
};

// Offline by default: the character list is read at once within UploadCharList, and the full
// load answers at once; either can be held for the test to answer later.
class FakeProgress final : public IPlayerProgress {
public:
    bool net = false;
    bool firstPlay = true;
    float health = 64;
    int world = 0;
    // The account's characters, and the list the lobby reads them into.
    std::vector<std::string> stored = {"Ann", "Bo"};
    std::vector<std::string> list;
    bool holdList = false;
    bool holdFull = false;
    engine::Action<> pendingList;
    engine::Action<> pendingFull;

    int activeScene() const override { return world; }
    void SetActiveScene(int w) override { world = w; }
    int lstCheckPoint() const override { return -1; }
    bool IsNet() const override { return net; }
    bool FirstPlay() const override { return firstPlay; }
    void SetFirstPlay(bool value) override {
        Note(std::string("FirstPlay = ") + (value ? "true" : "false"));
        firstPlay = value;
    }
    float CurrentHealthPercent() const override { return health; }
    void SendPosition(const engine::Vector3&) override { Note("SendPosition"); }
    void SendHealth(int) override { Note("SendHealth"); }
    void SetLstChkPoint(int) override { Note("SetLstChkPoint"); }
    void CheckSendKcps(int) override { Note("CheckSendKcps"); }
    std::optional<CharacterWrapperData> GetCurrentCharacterWrapper() const override {
        return CharacterWrapperData{};
    }
    void GetStatusDead(engine::Action<int> answer) override { answer(-1); }
    void ResetCharInfo() override { Note("ResetCharInfo"); }
    void NewEmptyCharacter() override { Note("NewEmptyCharacter"); }
    void UploadCharList(engine::Action<> loaded) override {
        Note("UploadCharList");
        list = stored;
        if (holdList)
            pendingList = std::move(loaded);
        else
            loaded();
    }
    void SelectCharacterByIndex(int index) override {
        Note("SelectCharacterByIndex(" + std::to_string(index) + ") of " +
             std::to_string(list.size()));
    }
    void Clear() override {
        Note("Clear");
        list.clear();
    }
    void UploadFull(engine::Action<> loaded) override {
        Note("UploadFull");
        if (holdFull)
            pendingFull = std::move(loaded);
        else
            loaded();
    }
    void REBUILDCharacter() override { Note("REBUILDCharacter"); }
};

class FakeCharacters final : public IWorldCharacters {
public:
    void ClearCharacters() override { Note("ClearCharacters"); }
    void SetNpcAssets(std::shared_ptr<const NPCB>, std::shared_ptr<const NPCConstructor>) override {
    }
    engine::Transform* EnterMainCharacter(const std::string&, const CharacterWrapperData&,
                                          const engine::Vector3&, const engine::Vector3&) override {
        return nullptr;
    }
    engine::Transform* BuildPreviewCharacter(const std::string&, const CharacterWrapperData&,
                                             const engine::Vector3&) override {
        return nullptr;
    }
    void SetEntitiesTracking(int) override {}
    engine::Transform* MainCharacterRoot() override { return nullptr; }
    void ExecuteRessurection(bool immediate) override {
        Note(std::string("ExecuteRessurection(") + (immediate ? "true" : "false") + ")");
    }
    void DeadBy(int deadStatus) override { Note("DeadBy(" + std::to_string(deadStatus) + ")"); }
    void SetHealthPercent(float percent) override {
        Note("HP " + std::to_string(static_cast<int>(percent)));
    }
};

// Posts wait until Drain; state requests are only noted.
class ManualApplication final : public IApplication {
public:
    void DeferredInvoke(engine::Action<> action) override {
        if (action) queue_.push_back(std::move(action));
    }
    void AddNextState(GameStates state, bool nwm) override {
        Note("request " + std::string(GameStateName(state)) + (nwm ? " force" : ""));
    }
    void RestartCurrentState() override { Note("restart"); }
    void Drain() {
        while (!queue_.empty()) {
            engine::Action<> action = std::move(queue_.front());
            queue_.pop_front();
            action();
        }
    }
    size_t waiting() const { return queue_.size(); }

    static ManualApplication*& instance() {
        static ManualApplication* current = nullptr;
        return current;
    }

private:
    std::deque<engine::Action<>> queue_;
};

// A state that only says it was entered: the state after the one under test.
class NextState final : public GameState {
public:
    std::string_view VoidByState() const override { return "DisconnectState"; }
    void OnDataLoad() override { Note("next state"); }
};

// The nine states over journal executors, the fakes above and the real camera, input hub,
// pool and adverts stand-in of a bare engine (no window manager).
class StatesOverFakes : public ::testing::Test {
protected:
    StatesOverFakes() {
        engine::Log::SetStderr(false);
        ManualApplication::instance() = &app;
        previousProvider_ = IApplication::SetProvider(
            []() -> IApplication& { return *ManualApplication::instance(); });
        states::OverrideExecutors({&ui, &loader, &camera, &entities});
        WorldEntryLinks::SetProgress(&progress);
        WorldEntryLinks::SetCharacters(&characters);
        GameStateSwitcher::Init(nullptr);
    }
    ~StatesOverFakes() override {
        GameStateSwitcher::Init(nullptr);
        WorldEntryLinks::SetProgress(nullptr);
        WorldEntryLinks::SetCharacters(nullptr);
        states::OverrideExecutors({});
        IApplication::SetProvider(previousProvider_);
        ManualApplication::instance() = nullptr;
        engine::Log::SetStderr(true);
    }

    void Change(GameStates state) { GameStateSwitcher::ChangeGameState(state); }
    // The state after the one under test only notes its entry.
    void LeaveForNextState() {
        GameStateSwitcher::instance()->SetStateClass(GameStates::DisconnectState,
                                                     [] { return std::make_shared<NextState>(); });
        Change(GameStates::DisconnectState);
    }
    // A new adverts manager, with no video loaded.
    void FreshAdverts() {
        if (AdsTPManager* ads = engine.FindFirst<AdsTPManager>())
            engine.Destroy(&ads->gameObject());
        engine.Frame(0.01f);
    }
    // The manager's rewarded video, requested and loaded at once.
    void LoadVideo() {
        engine.System<engine::services::RecordingAdService>().settings().rewarded.delay = 0;
        AppHelper::AdsManager().InitAdsManager();
        AppHelper::AdsManager().BuildVideoAds();
        engine.Frame(0.01f);
        ManualApplication::instance()->Drain();
    }
    std::shared_ptr<GameState> Current() const {
        return GameStateSwitcher::instance()->currentState();
    }
    bool Loaded() const {
        const auto& loader = GameStateSwitcher::instance()->gameStateLoader();
        return loader && loader->completed();
    }
    // The fakes' and stand-ins' calls, and the loads completed, in order.
    std::vector<std::string> Journal() const {
        std::vector<std::string> out;
        for (const std::string& line : log.texts()) {
            for (const char* prefix : {"[fake] ", "[stand-in] "})
                if (line.rfind(prefix, 0) == 0)
                    out.push_back(line.substr(std::string(prefix).size()));
            if (line.rfind("Game state loaded: ", 0) == 0) out.push_back("loaded");
            if (line == "RoomServiceManager (offline): Disconnect")
                out.push_back("RoomServiceManager.Disconnect");
            if (line == "Invaded") out.push_back(line);
        }
        return out;
    }

    TempProfile profile;
    engine::Engine engine{profile.Options()};
    engine::LogCapture log;
    ManualApplication app;
    JournalExecutor ui{"ui"};
    JournalExecutor loader{"loader"};
    JournalExecutor camera{"camera"};
    JournalExecutor entities{"entities"};
    FakeProgress progress;
    FakeCharacters characters;

private:
    IApplication::Provider previousProvider_ = nullptr;
};

}  // namespace tharnvale::testing
