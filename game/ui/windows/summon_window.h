#pragma once
// The summon and invade panel. It switches matchmaking on and off and asks the room service
// manager (IRoomMatchmaking) to place a summon sign, leave the room, invade a random world
// or cancel that search; every frame while open its status texts and its three panels
// follow the manager's flags.
//
// Texts: matchmaking on shows "Disable" and, by the first that holds, "Connecting" (a room
// operation under way), "In game" (in a room) or "Ready to summon/invade"; off shows
// "Enable" and "Disconnected". Panels: none while off or while an operation is under way,
// else panel 2 while searching a world to invade, panel 0 in a room, panel 1 otherwise.
// While an operation is under way all five buttons are locked (colliders off, drawn
// black; unlocked they take their template's colour again); only a change of the lock
// touches them. Every button but the invasion's cancel
// refuses to act meanwhile.

#include <array>
#include <span>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_label.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class WinWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::WinWindow;
    WinWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<WinWindow>> TemplateCallbacks();

    std::array<engine::Ref<engine::SceneObject>, 3> depthField;
    std::array<engine::Ref<engine::UIButton>, 5> Buttons;
    std::array<engine::Ref<engine::UICollider>, 5> buttonColliders;
    engine::Ref<engine::UILabel> mmStatus;
    engine::Ref<engine::UILabel> gmStatus;
    bool mmActived = false;
    bool lockchanged = false;

    void InitWindow() override;
    UIWindow* Open() override;
    // Back to the world: the display comes up again as the panel closes.
    void SClose();

    // The work of one frame; Update runs it while the panel is open.
    void Refresh();
    void InGame(bool disabled);
    void LockButtons(bool locking);

    void PlaceMark();
    void Leave();
    void ChangeMM();
    void Invade();
    void CancelInvade();

    // How many times the buttons' lock changed.
    int lockChanges() const { return lockChanges_; }

protected:
    void Update() override { Refresh(); }

private:
    int lockChanges_ = 0;
    // Unlocked buttons take their template's colour again (white, untinted, unless the
    // template tints them).
    std::array<engine::Color, 5> unlockedColors_{};
};

}  // namespace tharnvale
