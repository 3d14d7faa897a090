/*
 * Builds a test character and brings it into play in three steps, FullBegin, Enter and Draw, where
 * the completion of one task list calls the next step. Enter fills the shared current-character
 * record before it asks for the character's body, because the record's GUID and appearance go into
 * that call. list_ holds the list last started so that OnDestroy can cancel it. The camera is
 * switched off in Enter and on again in Draw, so the two steps belong together.
 */
#include "game/app/fake_starter.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/text/guid.h"
#include "engine/core/transform.h"
#include "game/app/app_helper.h"
#include "game/app/states/state_services.h"
#include "game/app/task_list_executor.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/popups/banner_popups.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

using engine::Log;
using Op = PlayerEntityOperator;

namespace {

constexpr const char* kBanner = "Test Field";
const int kTestCharacteristics[] = {30, 12, 30, 30, 30, 30, 30, 30};

// An item instance of `id`; none (logged) when no definition has that id.
std::optional<ItemContainer> NewItem(int id) {
    // An id of zero or less stands for an empty place and is not logged.
    if (id <= 0) return std::nullopt;
    ItemContainer item(static_cast<std::uint32_t>(id), Op::Items());
    // The definition is looked up while the container is built, so an unknown id shows only
    // afterwards, as a null MetaItem.
    if (!item.MetaItem) {
        Log::Error("FakeStarter: no item " + std::to_string(id) + "; its place stays empty");
        return std::nullopt;
    }
    return item;
}

}  // namespace

void FakeStarter::Start() {
    states::EnableUICamera();
    // The field's input hub exists from its first frame, so that a polled source installed
    // when the scene is reported loaded finds it.
    Singleton<InputWrapper>::Current();
    // The button is optional: without it the editor command still starts the field.
    if (engine::UIButton* button = startButton.get())
        button->onClick += engine::Bind(this, &FakeStarter::FullBegin);
}

void FakeStarter::OnDestroy() {
    // The list's completion is bound to this component, so a list still running is cancelled
    // before the component goes.
    if (list_) list_->Cancel();
    if (engine::UIButton* button = startButton.get())
        button->onClick -= engine::Bind(this, &FakeStarter::FullBegin);
}

void FakeStarter::RunList(const char* name, std::shared_ptr<TaskListExecutor> list,
                          void (FakeStarter::*next)()) {
    list_ = std::move(list);
    // The failure handler keeps the bare `name` pointer, so a caller must pass text that outlives
    // the list; both callers pass literals. The handler only logs and starts no further step.
    list_->StartTask(engine::Bind(this, next), [name](const std::string& message) {
        Log::Error(std::string("FakeStarter: the ") + name + " tasks failed: " + message);
    });
}

void FakeStarter::FullBegin() {
    // One test start per field: a second press would build a second character record.
    if (begun_) return;
    // Nothing sets this back, so after a failed list the same component ignores further presses.
    begun_ = true;
    Log::Info("FakeStarter: starting the test field");
    RunList("EnterGameState",
            states::List("EnterGameState", {states::UI(), &states::Camera(), &states::Entities()}),
            &FakeStarter::Enter);
}

std::vector<engine::EditorCommandSource::Command> FakeStarter::EditorCommands() {
    return {{"FullBegin", [this] { FullBegin(); }}};
}

void FakeStarter::BuildRecord() {
    CharInfo record;
    record.GUID = engine::Guid::NewGuid().ToString();
    record.Name = "Tester";
    PlayerEntity::CurrentCharacter = std::move(record);
    // From here the shared record is filled in place through this reference; `record` has been
    // moved from and must not be read again.
    CharInfo& c = PlayerEntity::CurrentCharacter;
    Op::CharacterCalcr().SetCharacteristics(CharCharacteristics(
        kTestLevel,
        std::vector<int>(std::begin(kTestCharacteristics), std::end(kTestCharacteristics))));
    // At most three ids are used, and a shorter list leaves the remaining slots untouched. The
    // default 39, 0, 0 puts item 39 in the first weapon slot and empties the next two.
    for (size_t i = 0; i < 3 && i < slotWeapons.size(); ++i)
        c.Equiped[EquipSlot::FirstWeapon + i] = NewItem(slotWeapons[i]);
    c.CWSlot = EquipSlot::FirstWeapon;
    c.AddGold(kTestGold);
    // The loop follows the record's places, not the list: surplus ids are ignored and places past
    // the end of attSpells get -1. Given eight places, the six default ids would leave the last
    // two at -1.
    for (size_t i = 0; i < c.AttunedSpells.size(); ++i)
        c.AttunedSpells[i] = i < attSpells.size() ? attSpells[i] : -1;
    if (Op::Items().GetMetaItem(kTestSupplyItem))
        Op::AddItemInInventory(kTestSupplyItem, 0, kTestSupplyCount, false);
    c.Builded = true;
    c.CharacterWrapperData = CharacterStaticInfo::GetPreset(gender, presset);
    if (!c.CharacterWrapperData) {
        Log::Error("FakeStarter: no appearance preset " + std::to_string(presset) + " for gender " +
                   std::to_string(gender) + "; preset 0 is used");
        // If preset 0 is absent as well, the field stays empty and Enter falls back to a default
        // CharacterWrapperData.
        c.CharacterWrapperData = CharacterStaticInfo::GetPreset(gender, 0);
    }
}

void FakeStarter::Enter() {
    if (engine::SceneObject* gone = ddd.get()) engine::Destroy(gone);
    states::EnableUICamera();
    BuildRecord();
    const CharInfo& c = PlayerEntity::CurrentCharacter;
    engine::Transform* root = WorldEntryLinks::Characters().EnterMainCharacter(
        c.GUID, c.CharacterWrapperData.value_or(CharacterWrapperData{}), positionSpawn,
        engine::Vector3::zero());
    if (!root) {
        Log::Error("FakeStarter: the entity manager made no player character");
        // Stopping here leaves begun() true and drawn() false, and the second task list is not
        // started.
        return;
    }
    // The weapons were written straight into the record, while these go through SetItem once the
    // character exists. Draw's rebuild comes after both.
    for (int id : wearOnCharacter)
        if (std::optional<ItemContainer> item = NewItem(id)) Op::SetItem(std::move(item), false);
    // As a world entry places it: at the character, looking the way the character faces.
    // It stays off until Draw enables it: the new lock-on list then hears again of every
    // candidate the rig already overlapped.
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    camera.Disable();
    camera.CameraTransform().SetPosition(positionSpawn);
    camera.CameraTransform().SetEulerAngles(engine::Vector3::zero());
    camera.SetTargetForFollow(root, true);
    RunList("NexusState", states::List("NexusState", {&states::Camera(), states::UI()}),
            &FakeStarter::Draw);
}

void FakeStarter::Draw() {
    Op::REBUILDCharacter();
    WorldEntryLinks::Characters().ExecuteRessurection(true);
    // The banner is optional: with no UI or no popup the start simply goes on.
    if (UISingleton* ui = UISingleton::Current())
        if (PreviewLocationPopUp* banner = ui->ShowPopUp<PreviewLocationPopUp>())
            banner->Show(kBanner);
    AppHelper::ApplyApplicationSettings();
    Singleton<InputWrapper>::Current().EnableExecuteSystem = true;
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    // The test-start state is set while the camera is still off from Enter, so it is already in
    // force when the camera is enabled.
    camera.FakeStarterState();
    camera.Enable();
    // Only -1 means no layout; 0 is passed on as a build number like any other.
    if (mobLc != -1) Singleton<EntityManager>::Current().CreateNPCsFromSceneBuildNumber(mobLc);
    drawn_ = true;
    Log::Info("FakeStarter: ready");
}

void FakeStarter::VisitFields(engine::FieldVisitor& v) {
    v("mobLc", mobLc);
    v("ddd", ddd);
    v("slotWeapons", slotWeapons);
    v("gender", gender);
    v("presset", presset);
    v("wearOnCharacter", wearOnCharacter);
    v("positionSpawn", positionSpawn);
    v("attSpells", attSpells);
    v("startButton", startButton);
}

ENGINE_COMPONENT(FakeStarter);

}  // namespace tharnvale
