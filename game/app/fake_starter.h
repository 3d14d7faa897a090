#pragma once
// A developer start placed in a test field: a button (startButton, or the editor command
// "FullBegin") builds a test character without signing in or reading saved data, and starts play
// the way the hub does. Nothing it builds is stored.
//
//  FullBegin: the window manager, the camera and the entity manager's world entry run their
//    "EnterGameState" tasks; then Enter.
//  Enter: `ddd` goes; a new character record of level 228 with the weapons of slotWeapons in
//    slots 10 to 12 (10 in hand), gold, the attuned spells attSpells, the appearance preset
//    `presset` of `gender`; the player's character is made through the entity manager with
//    it, dressed in wearOnCharacter (items with no definition are logged and skipped), placed
//    at positionSpawn and followed by the camera. Then the camera and the window manager run
//    their "NexusState" tasks (the heads-up display opens); then Draw.
//  Draw: the equipment and its bonuses rebuilt, the character risen, the banner "Test Field",
//    the settings applied, the input hub's source on, the camera in its test-start state and
//    enabled, and with mobLc other than -1 that layout's NPCs. Logs "FakeStarter: ready".

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/editor_commands.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"

namespace tharnvale {

class TaskListExecutor;

class FakeStarter final : public engine::Component, public engine::EditorCommandSource {
public:
    static constexpr int kTestLevel = 228;
    static constexpr int kTestGold = 99999999;
    static constexpr unsigned kTestSupplyItem = 77903;
    static constexpr int kTestSupplyCount = 22222;

    int mobLc = -1;
    engine::Ref<engine::SceneObject> ddd;
    std::vector<int> slotWeapons = {39, 0, 0};
    int gender = 0;
    int presset = 0;
    std::vector<int> wearOnCharacter;
    engine::Vector3 positionSpawn;
    std::vector<int> attSpells = {4, 0, 0, 1, 2, 3};
    engine::Ref<engine::UIButton> startButton;

    void FullBegin();
    void Enter();
    void Draw();

    bool begun() const { return begun_; }
    bool drawn() const { return drawn_; }

    std::vector<Command> EditorCommands() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void BuildRecord();
    void RunList(const char* name, std::shared_ptr<TaskListExecutor> list,
                 void (FakeStarter::*next)());

    std::shared_ptr<TaskListExecutor> list_;
    bool begun_ = false;
    bool drawn_ = false;
};

}  // namespace tharnvale
