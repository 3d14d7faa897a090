#pragma once
// The settings window: four tabs (sound, gameplay, quality, input) whose controls write the
// settings record (PlayerEntity::LocalConfig) and apply each change at once; every closing
// stores the record, a closing by a state change as well. Exit button 0 goes back to the
// lobby (refused without a message while the player's character is dead or falling); exit
// button 1, the one-against-one arena's, leaves the same way. InGame picks which of the two
// shows.
//
// A stored value no control offers (a volume above 1, a frame rate of 50) is shown clamped
// or left unmarked, and kept until the player changes it.

#include <array>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_button.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/context_tabs.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class SettingsWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::SettingsWindow;
    SettingsWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<SettingsWindow>> TemplateCallbacks();

    std::array<engine::Ref<SimpleTextButton>, 2> btnsExit;
    engine::Ref<engine::UIButton> closeButton;
    std::vector<engine::Ref<ContextButtonsSwitcher>> contextSwitchers;
    std::vector<engine::Ref<ContextTab>> contextTabs;
    std::vector<engine::Ref<ContextButtonsSwitcher>> firstTabsFromTree;

    // True: the arena's exit shows and the lobby's is hidden; false the opposite.
    void SetInGame(bool inGame);

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;

    // Volume type 0 effects, 1 music, 2 ambient, 3 interface; another type writes nothing.
    void ChangeVolume(int type, float volume);
    void ChangeCameraRotationSpeed(float x, float y);
    void ChangeAutoLock(bool on);
    void ChangeTextureSize(int step);
    void ChangeFPSRate(int fps);
    void ChangeBlendWeight(int bones);
    void ChangePostEffect(int value);
    // Stores the record; false when it could not be written (logged).
    bool ApplySettings();
    void ToLobby(int = 0);
    void ForceClose();

private:
    void ShowFirstTab();
    static void ApplyApplication();
};

}  // namespace tharnvale
