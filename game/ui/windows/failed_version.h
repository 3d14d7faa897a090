#pragma once
// Tells the player that the database does not take this build's data; its button starts the
// game over from the first state, offline.

#include <span>

#include "game/ui/ui_window.h"

namespace tharnvale {

class FailedVersion final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::FailedVersion;
    FailedVersion() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<FailedVersion>> TemplateCallbacks();

    UIWindow* Open() override;
    // Forced: the login window shows while the first state is still the current one, and a
    // plain request for the current state would be ignored.
    void ApplyRestrart();
};

}  // namespace tharnvale
