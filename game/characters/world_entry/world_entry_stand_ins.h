#pragma once
// Stand-ins for the entity registry and the player operations where the game has not
// connected the real ones (the application installs the entity manager's and the player
// operations' links at start-up; unit tests run without them): each call is logged ("[stand-in]
// ..."), so a run shows what the states asked for. The registry's player character is a plain scene
// object at the entry position; the progress keeps its values in memory and answers through the
// application's queue.

#include <set>
#include <string>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/characters/world_entry/world_entry_ports.h"

namespace tharnvale {

class StandInWorldCharacters final : public IWorldCharacters {
public:
    void ClearCharacters() override;
    void SetNpcAssets(std::shared_ptr<const NPCB> layout,
                      std::shared_ptr<const NPCConstructor> constructor) override;
    engine::Transform* EnterMainCharacter(const std::string& guid, const CharacterWrapperData& look,
                                          const engine::Vector3& position,
                                          const engine::Vector3& euler) override;
    engine::Transform* BuildPreviewCharacter(const std::string& guid,
                                             const CharacterWrapperData& look,
                                             const engine::Vector3& position) override;
    void SetEntitiesTracking(int sceneBuild) override;
    engine::Transform* MainCharacterRoot() override;
    void ExecuteRessurection(bool immediate) override;
    void DeadBy(int deadStatus) override;
    void SetHealthPercent(float percent) override;

private:
    engine::Transform* Make(const std::string& guid, const engine::Vector3& position);
    engine::Ref<engine::SceneObject> character_;
};

class StandInPlayerProgress final : public IPlayerProgress {
public:
    int activeScene() const override { return activeScene_; }
    void SetActiveScene(int world) override;
    int lstCheckPoint() const override { return lstCheckPoint_; }
    bool IsNet() const override { return false; }
    bool FirstPlay() const override { return firstPlay_; }
    void SetFirstPlay(bool value) override { firstPlay_ = value; }
    float CurrentHealthPercent() const override { return static_cast<float>(healthPercent_); }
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

private:
    int activeScene_ = 0;
    int lstCheckPoint_ = -1;
    int healthPercent_ = 100;
    bool firstPlay_ = true;
    std::set<int> knownCheckPoints_;
};

}  // namespace tharnvale
