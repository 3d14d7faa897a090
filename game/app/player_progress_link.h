#pragma once
// The world entry's and the game states' way to the player's progress: each call goes to the
// player operations (PlayerEntityOperator) and the save facade. Install() points
// WorldEntryLinks at it once at start-up.
//
// Answers go through the application's queue, so they arrive at the earliest one pass later
// even where the offline store answers within the call.

#include "game/characters/world_entry/world_entry_ports.h"

namespace tharnvale {

class PlayerOperatorProgressLink final : public IPlayerProgress {
public:
    static void Install();

    int activeScene() const override;
    void SetActiveScene(int world) override;
    int lstCheckPoint() const override;
    bool IsNet() const override;
    bool FirstPlay() const override;
    void SetFirstPlay(bool value) override;
    float CurrentHealthPercent() const override;
    void SendPosition(const engine::Vector3& position) override;
    void SendHealth(int percent) override;
    void SetLstChkPoint(int key) override;
    void CheckSendKcps(int key) override;
    std::optional<CharacterWrapperData> GetCurrentCharacterWrapper() const override;
    void GetStatusDead(engine::Action<int> answer) override;
    void ResetCharInfo() override;
    void NewEmptyCharacter() override;
    void UploadCharList(engine::Action<> loaded) override;
    void SelectCharacterByIndex(int index) override;
    void Clear() override;
    void UploadFull(engine::Action<> loaded) override;
    void REBUILDCharacter() override;
};

}  // namespace tharnvale
