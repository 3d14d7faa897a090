#pragma once
// SpellsButton: a spell's button in the spell shop and the attunement window. Its value is
// the spell id; its mark sprite shows that the spell is attuned; a drag on it scrolls the
// list it stands in.

#include "engine/core/object.h"
#include "engine/ui/ui_drag_scroll_view.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_sprite.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class SpellsButton final : public SimpleSpriteButton {
public:
    static constexpr const char* kSimilarSprite = "StaminaBarBG";

    engine::Ref<engine::UISprite> similarIcon;
    engine::Ref<engine::UIDragScrollView> uIdrag;

    // The mark of an attuned spell: its sprite when similar, none otherwise.
    void SetSimilar(bool similar);
    bool similar() const;
    void SetScrollView(engine::UIScrollView* view);

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace tharnvale
