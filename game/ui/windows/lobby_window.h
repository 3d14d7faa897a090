#pragma once
// The account's characters as a list of buttons: pick one, delete it (after a confirmation),
// make a new one, or enter the world where the picked one was saved. One leaving action
// (enter, create, delete) runs per opening; the others do nothing once it started.
//
// A stored scene number that names no world is an error naming the character and the
// number, and the lobby unlocks again.

#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class ILobbyOperations;
struct LobbyCharacter;

class LobbyWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::LobbyWindow;
    LobbyWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<LobbyWindow>> TemplateCallbacks();
    static constexpr const char* kButtonTemplate = "LobbyCharacterButton";

    void InitWindow() override;
    UIWindow* Open() override;

    void EnterWorld();
    void CreateCharacterWindow();
    void ShowDeleteCharacter();
    void DeleteCharacter();
    void HideDeleteCharacter();
    void BackToLogin();
    void Selected(std::string guid);

    void BuildLabels(const std::vector<LobbyCharacter>& characters);

    const std::vector<engine::Ref<SimpleLobbyButton>>& currentLabels() const {
        return _currentLabelList;
    }
    size_t pooledButtons() const { return _poolCharButtons.size(); }
    bool oneShot() const { return oneShot_; }

private:
    SimpleLobbyButton* GetSelectCharacterButton(const LobbyCharacter& character);
    void CasheSelectCharacterButtons();
    void EnterScene(int scene, const std::string& position, int progress);
    void Unlock();
    ILobbyOperations* Operations() const;
    void Bind(const engine::Ref<engine::UIButton>& button, void (LobbyWindow::*operation)());

    engine::Ref<engine::UIButton> _acceptDeleteButton;
    engine::Ref<engine::UIWidget> _acceptWidget;
    engine::Ref<engine::UIButton> _cancelDeleteButton;
    engine::Ref<engine::UIButton> _createCharButton;
    std::vector<engine::Ref<SimpleLobbyButton>> _currentLabelList;
    engine::Ref<engine::UIButton> _deleteButton;
    engine::Ref<engine::UIButton> _enterWorldButton;
    engine::Ref<engine::UILabel> _labelDeleteCharacter;
    std::vector<engine::Ref<SimpleLobbyButton>> _poolCharButtons;
    engine::Ref<engine::UIGrid> _uiGrid;
    bool oneShot_ = false;
    engine::Ref<engine::UIScrollView> uIScrollView;
    engine::Ref<engine::SceneObject> locker;
};

}  // namespace tharnvale
