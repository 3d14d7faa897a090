/*
 * Turns a held pointer's distance from the stick's centre into a quantised movement report and a
 * sprint flag. A press remembers the pointer's id; each Execute then looks that pointer up again,
 * moves the stick's image, reports a sprint change if there is one and then the movement. A
 * release forgets the pointer and reports zero movement, after which the inherited animation
 * slides the image back. The centre must be set through Init or SetRectValues before a hold can
 * report anything.
 */
#include "game/camera_input/controls/joystick_controller.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_events.h"

namespace tharnvale {

namespace {

const engine::UIPointer* HeldPointer(int id) {
    const engine::UIEvents* events = engine::Engine::Current().FindSystem<engine::UIEvents>();
    return events ? events->FindHeldPointer(id) : nullptr;
}

float Sign(bool plus) {
    return plus ? 1.0f : -1.0f;
}

}  // namespace

// Clears sprintEnabled but not lstSprintEnable, so Execute still compares with the last state it
// reported and a repeated Init causes no extra SprintChanged.
void JoystickController::Init(const engine::Vector2& position) {
    sprintEnabled = false;
    SetRectValues(position);
    if (engine::SceneObject* stick = StickTransform.get()) stick->SetActive(true);
    if (engine::UISprite* s = stickSprite.get()) s->SetColor(RealisedColor);
}

void JoystickController::SetRectValues(const engine::Vector2& position) {
    rootPosition_ = position;
    // A usable centre rearms the error, so a later bad one is logged again.
    if (rootPosition_.x > 0.0f && rootPosition_.y > 0.0f) badCentreLogged_ = false;
}

bool JoystickController::HasTouch() const {
    return touchHeld_ && HeldPointer(touchId_) != nullptr;
}

// Maps the smaller axis to 0, applyWalk or applyRun. A value exactly on runtTreshHold matches
// neither comparison and is returned unchanged.
float JoystickController::ClampSecondValue(float v) const {
    if (v < walkTreshHold) return 0.0f;
    if (v < runtTreshHold) return applyWalk;
    if (v > runtTreshHold) return applyRun;
    return v;
}

// The larger axis takes the full band with its own sign and the smaller is stepped separately,
// which gives the diagonals. With max 1, d = (0.3, -0.8) gives (0.5, -1); with max 0.5, d = (0.05,
// 0.4) gives (0, 0.5), as 0.05 is under the walking threshold.
engine::Vector2 JoystickController::ClampOneValue(float max, const engine::Vector2& d) {
    Xplus = d.x > 0.0f;
    Yplus = d.y > 0.0f;
    const float ax = std::fabs(d.x), ay = std::fabs(d.y);
    engine::Vector2 q;
    if (ax > ay) {
        q.x = Sign(Xplus) * max;
        q.y = engine::Mathf::Clamp(Sign(Yplus) * ClampSecondValue(ay), -max, max);
    } else {
        q.y = Sign(Yplus) * max;
        q.x = engine::Mathf::Clamp(Sign(Xplus) * ClampSecondValue(ax), -max, max);
    }
    return q;
}

engine::Vector2 JoystickController::Quantise(const engine::Vector2& d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y);
    // The order matters: each test assumes the lower band has been ruled out. The first two need
    // both axes under the limit, the third just one above it, so d = (0.2, 0.7) runs.
    if (ax < walkTreshHold && ay < walkTreshHold) return {};
    if (ax < runtTreshHold && ay < runtTreshHold) return ClampOneValue(applyWalk, d);
    if (ax > runtTreshHold || ay > runtTreshHold) return ClampOneValue(applyRun, d);
    return d;
}

bool JoystickController::CentreUsable() {
    // Infinity passes the comparisons with 0, hence the separate finite checks; NaN already fails
    // the comparisons.
    if (rootPosition_.x > 0.0f && rootPosition_.y > 0.0f && std::isfinite(rootPosition_.x) &&
        std::isfinite(rootPosition_.y))
        return true;
    if (!badCentreLogged_) {
        badCentreLogged_ = true;
        engine::Log::Error("JoystickController '" + gameObject().name() +
                           "': its centre on screen must be above 0 on both axes, is (" +
                           std::to_string(rootPosition_.x) + ", " +
                           std::to_string(rootPosition_.y) + "); it reports nothing");
    }
    return false;
}

void JoystickController::Execute() {
    // Runs before the pressed_ test because the release animation has to play while nothing is
    // held.
    TouchElement::Execute();
    if (!pressed_) return;
    const engine::UIPointer* touch = touchHeld_ ? HeldPointer(touchId_) : nullptr;
    if (!touch) return;  // the pointer is up though no release reached the stick
    if (!CentreUsable()) return;
    const engine::Vector2 offset = touch->position - rootPosition_;
    // With the centre at (200, 150) and the pointer at (250, 240), the offset (50, 90) becomes d =
    // (0.5, 1.2). That is short of the sprint zone, quantises to (0.5, 1) and is reported as
    // forward 1, sideways 0.5.
    const engine::Vector2 d(2.0f * offset.x / rootPosition_.x, 2.0f * offset.y / rootPosition_.y);
    absDeltas = engine::Vector2(std::fabs(d.x), std::fabs(d.y));
    sprintEnabled = absDeltas.x > sprintTreshHold || absDeltas.y > sprintTreshHold;
    if (engine::SceneObject* stick = StickTransform.get()) {
        engine::Vector3 at(d.x * XBorderPos, d.y * YBorderPos, 0.0f);
        // Limits the image to a circle of radius magnitude; the report below uses the unclamped d.
        // For d = (0.5, 1.2) and the default borders, (30, 72) is about 78 long and is shortened
        // to 60.
        stick->transform().SetLocalPosition(engine::Vector3::ClampMagnitude(at, magnitude));
    }
    if (sprintEnabled != lstSprintEnable) {
        lstSprintEnable = sprintEnabled;
        if (engine::UISprite* s = sprintSprite.get())
            s->SetColor(sprintEnabled ? sprintEnabledColor : sprintDisabledColor);
        if (SprintChanged) SprintChanged(sprintEnabled);
    }
    const engine::Vector2 q = Quantise(d);
    if (OnJoydeltaChanged) OnJoydeltaChanged(q.y, q.x);
}

void JoystickController::PressStarted() {
    TouchElement::PressStarted();
    if (engine::SceneObject* stick = StickTransform.get())
        stick->transform().SetLocalScale(engine::Vector3(1.1f, 1.1f, 1.1f));
    const engine::UIEvents* events = engine::Engine::Current().FindSystem<engine::UIEvents>();
    // The pointer current during the press is taken as the holder, and its id is kept instead of
    // the pointer itself. With none, the stick counts as pressed but Execute reports nothing.
    const engine::UIPointer* current = events ? events->currentPointer() : nullptr;
    touchHeld_ = current != nullptr;
    touchId_ = current ? current->id : 0;
}

void JoystickController::PressRealise() {
    TouchElement::PressRealise();
    touchHeld_ = false;
    if (engine::SceneObject* stick = StickTransform.get())
        stick->transform().SetLocalScale(engine::Vector3::one());
    // Execute stops reporting once pressed_ is false, so without this call the listener would be
    // left with the last direction.
    if (OnJoydeltaChanged) OnJoydeltaChanged(0.0f, 0.0f);
}

void JoystickController::PlayAnimationStarted() {
    if (engine::UISprite* s = stickSprite.get())
        s->SetColor(engine::Color::Lerp(s->color(), StartedColor, speedDelta));
    // The base call comes last: it sets speedDelta for the next step and may end the animation, so
    // the blend above uses the value already stored.
    TouchElement::PlayAnimationStarted();
}

void JoystickController::PlayAnimationRealise() {
    if (engine::UISprite* s = stickSprite.get())
        s->SetColor(engine::Color::Lerp(s->color(), RealisedColor, speedDelta));
    if (engine::UISprite* s = sprintSprite.get()) s->SetColor(sprintDisabledColor);
    if (engine::SceneObject* stick = StickTransform.get()) {
        // Clamped: with a long physics step an unclamped blend would overshoot the centre.
        const engine::Vector3 from = stick->transform().localPosition();
        stick->transform().SetLocalPosition(
            engine::Vector3::Lerp(from, engine::Vector3::zero(), speedDelta));
    }
    TouchElement::PlayAnimationRealise();
}

// The thresholds and applied speeds are not visited, so they keep the header's values unless code
// sets them.
void JoystickController::VisitFields(engine::FieldVisitor& v) {
    TouchElement::VisitFields(v);
    v("magnitude", magnitude);
    v("XBorderPos", XBorderPos);
    v("YBorderPos", YBorderPos);
    v("RealisedColor", RealisedColor);
    v("StartedColor", StartedColor);
    v("stickSprite", stickSprite);
    v("StickTransform", StickTransform);
    v("sprintSprite", sprintSprite);
    v("sprintDisabledColor", sprintDisabledColor);
    v("sprintEnabledColor", sprintEnabledColor);
}

ENGINE_COMPONENT(JoystickController);

}  // namespace tharnvale
