#pragma once
// The movement stick. The HUD gives it its centre on screen (Init, each frame); while a
// pointer holds it, each physics step turns the pointer's offset into the offset d, in
// units of half the centre's own distance from the left and bottom screen edges, and
// reports it quantised to eight directions at two speeds, forward axis first:
//   both |d| < 0.1: (0, 0); both < 0.65: walking (0.5); either > 0.65: running (1); an axis
//   exactly 0.65 with none above: d itself. The larger axis (the forward one on a tie)
//   takes the band, the other 0, 0.5 or 1 limited to the band.
// Past 1.25 on either axis the stick is in the sprint zone; every change of that is
// reported once while the stick is held. Letting go reports (0, 0) but not the sprint.
//
// A centre at x or y <= 0 would divide by zero: the stick then logs one error naming
// itself and reports nothing until it is given a usable centre.

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/camera_input/controls/touch_element.h"

namespace tharnvale {

class JoystickController final : public TouchElement {
public:
    engine::Action<float, float> OnJoydeltaChanged;  // forward, sideways
    engine::Action<bool> SprintChanged;

    float magnitude = 60.0f;
    float XBorderPos = 60.0f;
    float YBorderPos = 60.0f;
    engine::Color RealisedColor = engine::Color::white();
    engine::Color StartedColor = engine::Color::white();
    engine::Ref<engine::UISprite> stickSprite;
    engine::Ref<engine::SceneObject> StickTransform;
    engine::Ref<engine::UISprite> sprintSprite;
    engine::Color sprintDisabledColor = engine::Color::white();
    engine::Color sprintEnabledColor = engine::Color::white();

    float walkTreshHold = 0.1f;
    float runtTreshHold = 0.65f;
    float sprintTreshHold = 1.25f;
    float applyWalk = 0.5f;
    float applyRun = 1.0f;

    void Init(const engine::Vector2& position);
    void SetRectValues(const engine::Vector2& position);
    bool SprintEnabled() const { return sprintEnabled; }
    engine::Vector2 rootPosition() const { return rootPosition_; }

    // The report for an offset d, as (sideways, forward).
    engine::Vector2 Quantise(const engine::Vector2& d);
    engine::Vector2 ClampOneValue(float max, const engine::Vector2& d);
    float ClampSecondValue(float v) const;

    // The pointer holding the stick, while it is down.
    bool HasTouch() const;

    void Execute() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void PressStarted() override;
    void PressRealise() override;
    void PlayAnimationStarted() override;
    void PlayAnimationRealise() override;

private:
    bool CentreUsable();

    engine::Vector2 rootPosition_;
    engine::Vector2 absDeltas;
    bool sprintEnabled = false;
    bool lstSprintEnable = false;
    bool Xplus = false;
    bool Yplus = false;
    int touchId_ = 0;
    bool touchHeld_ = false;
    bool badCentreLogged_ = false;
};

}  // namespace tharnvale
