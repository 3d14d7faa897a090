#pragma once
// The camera-drag zone: while a pointer holds it, the pixels that pointer moved each frame
// turn the camera (CameraProccesor::SetDeltaForRotation), scaled by the screen size and the
// player's two rotation speeds from the stored settings. A drag across the whole width
// with the default speeds turns the view by 165 degrees; dragging up tilts it up.
//
// CurrentTouchZone() is the zone enabled last, and reads as none once that zone is gone.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/camera_input/controls/touch_element.h"

namespace tharnvale {

class TouchZoneRotation final : public engine::Component, public engine::UIEventReceiver {
public:
    static constexpr float dpiFactorX = 1320.0f;
    static constexpr float dpiFactorY = 1111.0f;

    static TouchZoneRotation* CurrentTouchZone() { return current_.get(); }

    void SetCameraSpeed(float xValue, float yValue) {
        XCameraRotationSpeed = xValue;
        YCameraRotationSpeed = yValue;
    }
    void OnPress(bool pressed) override;

    float XCameraRotationSpeed = 0.5f;
    float YCameraRotationSpeed = 0.5f;
    bool pressed() const { return pressed_; }
    engine::Vector2 deltas() const { return deltas_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    static inline engine::Ref<TouchZoneRotation> current_;

    engine::Vector2 deltas_;
    engine::Vector2 touchPos_;
    int touchId_ = 0;
    bool pressed_ = false;
};

}  // namespace tharnvale
