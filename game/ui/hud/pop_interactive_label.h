#pragma once
// A world object's interaction prompt over the world: an icon and a text at the object's
// screen point, tapped to interact. A press arms it, a drag event of squared length above 6
// disarms it, and a release while armed calls the object's callback.

#include <string>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event_receiver.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"

namespace tharnvale {

class PopGamePlayInteractiveLabel final : public engine::Component, public engine::UIEventReceiver {
public:
    static inline const engine::Vector3 fallOffPos{0.0f, 9999.0f, 0.0f};

    std::string GUID;
    engine::Vector3 lookPoint;
    engine::Ref<engine::UISprite> sprite;
    engine::Ref<engine::UILabel> label;
    engine::Action<> callback;

    void Set(const engine::Vector3& position, const std::string& atlas,
             const std::string& spriteName, const std::string& text, engine::Action<> onUse);
    // To the position's screen point, or off screen when it is behind the game camera;
    // nothing while the camera is switched off.
    void Place();

    void OnPress(bool pressed) override;
    void OnDrag(engine::Vector2 delta) override;

    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool nondragable = false;
};

}  // namespace tharnvale
