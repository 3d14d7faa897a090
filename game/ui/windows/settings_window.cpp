/*
 * Writes each settings change into the player's local record as it is made and stores that record
 * when the window closes. The tabs call the Change methods; volumes then go to the audio manager,
 * frame rate and bone weights to the engine, and texture size and post effects to the application
 * object. Storing is left to Close, so dragging a slider or trying several options doesn't save
 * each time. ToLobby is separate from the settings and asks the application for the lobby state.
 */
#include "game/ui/windows/settings_window.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "game/app/sound/audio_manager.h"
#include "game/base/application.h"
#include "game/base/sound_keys.h"
#include "game/camera_input/controls/touch_zone_rotation.h"
#include "game/characters/entity/character_entity.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/movement_component.h"
#include "game/progression/player_entity.h"
#include "game/ui/windows/settings_operations.h"

namespace tharnvale {

namespace {

PlayerData& Record() {
    return PlayerEntity::LocalConfig;
}

void ResetVolumes() {
    if (AudioManager* audio = engine::Engine::Current().FindFirst<AudioManager>())
        audio->ResetVolume();
}

}  // namespace

std::span<const TemplateCallback<SettingsWindow>> SettingsWindow::TemplateCallbacks() {
    // Static storage keeps the rows alive after the return, as the span only points at them.
    static constexpr TemplateCallback<SettingsWindow> rows[] = {
        {"ForceClose", &SettingsWindow::ForceClose}};
    return rows;
}

void SettingsWindow::InitWindow() {
    // The lists are emptied first so that a repeated InitWindow doesn't collect the same switchers
    // and tabs twice.
    contextSwitchers.clear();
    contextTabs.clear();
    firstTabsFromTree.clear();
    for (ContextButtonsSwitcher* s :
         gameObject().GetComponentsInChildren<ContextButtonsSwitcher>(true))
        contextSwitchers.emplace_back(s);
    for (ContextTab* t : gameObject().GetComponentsInChildren<ContextTab>(true))
        contextTabs.emplace_back(t);
    if (auto* first = Part<ContextButtonsSwitcher>("Tabs")) firstTabsFromTree.emplace_back(first);
    for (const auto& s : contextSwitchers)
        if (s) s->Init();
    for (const auto& t : contextTabs)
        if (t) t->Init();
    closeButton = Part<engine::UIButton>("closeButton");
    for (size_t i = 0; i < btnsExit.size(); ++i) {
        // The child's name is its index, and SetInGame relies on these positions: 0 is the exit
        // button outside a game, 1 the one inside.
        btnsExit[i] = Part<SimpleTextButton>("btnsExit/" + std::to_string(i));
        if (btnsExit[i]) btnsExit[i]->Pressed += engine::Bind(this, &SettingsWindow::ToLobby);
    }
    SetInGame(false);
    UIWindow::InitWindow();
}

void SettingsWindow::SetInGame(bool inGame) {
    if (btnsExit[1]) btnsExit[1]->SetEnable(inGame);
    if (btnsExit[0]) btnsExit[0]->SetEnable(!inGame);
}

void SettingsWindow::ShowFirstTab() {
    for (const auto& s : firstTabsFromTree)
        if (s) s->ActivateTab(0);
}

UIWindow* SettingsWindow::Open() {
    if (isOpen()) return this;
    // Tab 0 is activated before the window opens, so each opening starts there and not on the tab
    // used last.
    ShowFirstTab();
    PlaySound("popup");
    return UIWindow::Open();
}

UIWindow* SettingsWindow::Close() {
    // Checked before the base class closes the window; closing one that is already closed writes
    // nothing. A failed save is logged and doesn't keep the window open.
    if (isOpen()) ApplySettings();
    return UIWindow::Close();
}

void SettingsWindow::ForceClose() {
    Close();
}

bool SettingsWindow::ApplySettings() {
    const bool stored = PlayerEntity::SavePlayerLocalConfigs();
    engine::Log::Info(stored ? "SettingsWindow: settings stored"
                             : "SettingsWindow: the settings could not be stored");
    return stored;
}

void SettingsWindow::ApplyApplication() {
    if (ISettingsApplication* app = ISettingsApplication::Current())
        app->ApplyApplicationSettings();
}

void SettingsWindow::ChangeVolume(int type, float volume) {
    PlayerData& record = Record();
    // The numbers follow the slider order in AudioSettings::Init. An unknown type changes no
    // volume, though the audio manager is still told to reset.
    switch (type) {
        case 0:
            record.sfxVolume = volume;
            break;
        case 1:
            record.musicVolume = volume;
            break;
        case 2:
            record.ambientVolume = volume;
            break;
        case 3:
            record.interfaceVolume = volume;
            break;
        default:
            break;
    }
    ResetVolumes();
}

void SettingsWindow::ChangeCameraRotationSpeed(float x, float y) {
    Record().XCameraRotationSpeed = x;
    Record().YCameraRotationSpeed = y;
    // Without a drag zone (no world loaded) the speeds wait in the record for the next one.
    if (TouchZoneRotation* zone = TouchZoneRotation::CurrentTouchZone()) zone->SetCameraSpeed(x, y);
}

void SettingsWindow::ChangeAutoLock(bool on) {
    Record().AutoLockCamera = on;
}

void SettingsWindow::ChangeTextureSize(int step) {
    // The record must be written first, because ApplyApplicationSettings takes no arguments and so
    // can't be handed the new step.
    Record().Resolution = step;
    ApplyApplication();
}

void SettingsWindow::ChangeFPSRate(int fps) {
    // The record keeps the rate for the next save, while the engine call makes it take effect now.
    Record().CountMaxFps = fps;
    engine::Quality::SetTargetFrameRate(fps);
}

void SettingsWindow::ChangeBlendWeight(int bones) {
    Record().BlendWeight = bones;
    engine::Quality::SetSkinWeights(bones);
}

void SettingsWindow::ChangePostEffect(int value) {
    Record().PostProccesing = value;
    ApplyApplication();
}

void SettingsWindow::ToLobby(int) {
    engine::Engine& engine = gameObject().engine();
    // Stays null when there is no entity manager or no main character; the checks below are then
    // skipped and the lobby is requested straight away.
    CharacterEntity* character = nullptr;
    if (EntityManager* entities = engine.FindFirst<EntityManager>())
        character = entities->GetCharacterEntity(PlayerEntity::MainCharacterGUID());
    if (character) {
        // A character without a movement component counts as not falling.
        const bool falling =
            character->MovementComponent && character->MovementComponent->CheckExtremalVelocity();
        if (character->dead || falling) {
            engine::Log::Info("SettingsWindow: no way to the lobby while dead or falling");
            return;
        }
        // Set after the refusal above, so a dead or falling character is left untouched.
        character->InfoComponent.Dodge = true;
    }
    if (AudioManager* audio = engine.FindFirst<AudioManager>()) audio->PlayB(SoundKeys::Brave);
    IApplication::Current().AddNextState(GameStates::LobbyState, false);
}

}  // namespace tharnvale
