#pragma once
// Full-screen pictures above every window, with a blocker that swallows every touch while
// one shows: the intro (two pictures and a sound, then it hides itself) and the launch
// picture, which stays until HideCurrent. It has its own UI root, so it is no window of the
// window manager.
//
// The game shows the launch picture when the connection is lost and the login state hides
// it: the way back to the login screen, where no touch is wanted, and only there.

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_collider.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_texture.h"
#include "game/base/singleton.h"

namespace tharnvale {

class SplashScreen final : public Singleton<SplashScreen> {
public:
    static constexpr float kIntroFirstSeconds = 4.15f;
    static constexpr float kIntroSecondSeconds = 1.1f;
    static constexpr int kDepth = 100000;

    void ShowIntro();
    // The launch picture.
    void ShowSplash() { ShowSplash("Launch"); }
    // "SplashScreens/" + name, sized to its pixels. A picture the game does not have is an
    // error naming it, and nothing is shown or blocked.
    void ShowSplash(const std::string& name);
    void HideCurrent();

    bool blocking() const;
    engine::UITexture* picture() const { return _showSprite.get(); }

protected:
    void Awake() override;

private:
    engine::Routine Intro();

    engine::Ref<engine::UITexture> _showSprite;
    engine::Ref<engine::UIPanel> _splashViewer;
    engine::RoutineHandle intro_;
    engine::Ref<engine::UICollider> screenLocker;
};

}  // namespace tharnvale
