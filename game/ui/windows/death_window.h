#pragma once
// The death screen. It fades in over the world (a veil and two labels over 3 s, replayed
// from the start at every opening), closes every other window and plays its sound; it
// offers up to three choices whose actions the player's character hands in: Return to the
// last check point, the free resurrection paid by a rewarded video, and a resurrection
// offered by another character (its own panel, which the player may decline).
//
// Each choice is one-shot: a press takes the stored action, clears its slot, then runs it;
// an action may store a new one for its button while it runs, which waits for the next
// press. A press with nothing stored does nothing. Close clears all three.
//
// Declining an offered resurrection (CancelRess) hides its panel and shows the return
// choice again, whose action was kept.

#include <span>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/ui_window.h"

namespace tharnvale {

class DeathWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::DeathWindow;
    static constexpr float kFadeSeconds = 3.0f;
    static constexpr float kFirstLabelSpacing = 40.0f;
    static constexpr float kSecondLabelSpacing = 70.0f;

    DeathWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<DeathWindow>> TemplateCallbacks();

    // The first of its three fade keys (the others are +1 and +2).
    int hshCode = 0;
    std::vector<engine::Ref<engine::UILabel>> labelsDeath;
    engine::Ref<engine::UIWidget> widgetAlpha;
    engine::Ref<engine::AudioSource> Sound;
    engine::Ref<engine::UIButton> buttonReturn;
    engine::Ref<engine::UIButton> buttonRessurect;
    engine::Ref<engine::UIButton> buttonRessurectFree;
    engine::Ref<engine::SceneObject> ressWindow;
    engine::Ref<engine::SceneObject> RessVar;
    engine::Vector3 doublePos{-210.0f, -74.6f, 0.0f};
    engine::Vector3 singlePos{0.0f, -74.6f, 0.0f};

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;

    void ShowButtonReturn(engine::Action<> action);
    void ShowButtonRessurectFree(engine::Action<> action);
    void ShowButtonRessurect(engine::Action<> action);
    // The return button beside the free resurrection (true) or alone in the centre; then
    // the choice row shows.
    void ShowRessWindow(bool onlyReturn);

    void ActUseReturn();
    void ActUseRessurect();
    void ActUseRessurectFree();
    void CancelRess();

    bool HasReturn() const { return static_cast<bool>(actUseReturn_); }
    bool HasRessurect() const { return static_cast<bool>(actUseRessurect_); }
    bool HasRessurectFree() const { return static_cast<bool>(actUseRessurectFree_); }

private:
    static void Take(engine::Action<>& slot);
    static void Show(engine::UIButton* button, bool shown);
    static void Show(engine::SceneObject* object, bool shown);

    engine::Action<> actUseReturn_;
    engine::Action<> actUseRessurect_;
    engine::Action<> actUseRessurectFree_;
};

}  // namespace tharnvale
