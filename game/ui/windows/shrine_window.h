#pragma once
// The shrine menu, opened by a shrine keeper, which then sets `currentKEY` to its shrine's
// key. Rest teleports to this shrine (stored as the last and a known check point, full
// health, the world reloads). The abyss teleports, after a confirmation, to the point of key
// -1 (in a room, after leaving it) and then records this shrine as known.
//
// Neither choice acts while the player's character is missing (logged), dead or starting a
// fall, and the menu then stays open. A shrine key that names no teleport point (the
// keeper's default -199451 among them) is never recorded as a check point.

#include <array>
#include <span>

#include "engine/core/object.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class ArenaRegistrationWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ArenaRegistrationWindow;
    ArenaRegistrationWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<ArenaRegistrationWindow>> TemplateCallbacks();

    static constexpr int kAbyssKey = -1;
    static constexpr int kNoShrineKey = -199451;
    static constexpr const char* kAbyssQuestion = "You will be teleported";

    int currentKEY = kNoShrineKey;
    std::array<engine::Ref<SimpleTextButton>, 2> Actions;

    void InitWindow() override;
    UIWindow* Open() override;
    void SetCurrentKey(int key);
    // False when the character could not take it.
    bool Rest(int = 0);
    void InvadeInToAbyss(int);
    void BeginInvadeAbyss(bool answer);
    void SClose() { Close(); }

private:
    // True when the player's character may take a choice now; says why not in the log.
    bool Ready(const char* choice) const;
    void TP();
};

}  // namespace tharnvale
