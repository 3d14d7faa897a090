#pragma once
// A spell button of the heads-up display: the spell's icon, pressed on release (no drag
// test), and a third of its opacity while it cannot be pressed.

#include "engine/core/object.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/widgets/simple_button.h"

namespace tharnvale {

class AttunedSpellsButton final : public SimpleButton<int> {
public:
    engine::Ref<engine::UISprite> spellIcon;
    engine::Ref<engine::UIWidget> widget;

    void SetIcon(const std::string& atlas, const std::string& name);
    void Clear() { SetIcon({}, {}); }
    void CantPress(bool cant) override;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
