/*
 * Handles a spell button's mark and scrolling; the mark's sprite name is the only record of the
 * similar state.
 */
#include "game/ui/widgets/spells_button.h"

#include "engine/core/component_registry.h"

namespace tharnvale {

void SpellsButton::SetSimilar(bool on) {
    if (engine::UISprite* mark = similarIcon.get()) mark->SetSpriteName(on ? kSimilarSprite : "");
}

bool SpellsButton::similar() const {
    // Read back from the sprite, so a button without a mark sprite gives false even after
    // SetSimilar(true).
    return similarIcon && similarIcon->spriteName() == kSimilarSprite;
}

void SpellsButton::SetScrollView(engine::UIScrollView* view) {
    if (engine::UIDragScrollView* drag = uIdrag.get()) drag->SetScrollView(view);
}

void SpellsButton::VisitFields(engine::FieldVisitor& v) {
    SimpleSpriteButton::VisitFields(v);
    v("similarIcon", similarIcon);
    v("uIdrag", uIdrag);
}

ENGINE_COMPONENT(SpellsButton);

}  // namespace tharnvale
