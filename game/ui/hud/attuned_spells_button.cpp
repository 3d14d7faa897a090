/*
 * Draws a spell button by writing atlas and sprite name to its icon and dimming its widget while
 * presses are blocked; parts that are not bound are skipped.
 */
#include "game/ui/hud/attuned_spells_button.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"

namespace tharnvale {

void AttunedSpellsButton::SetIcon(const std::string& atlas, const std::string& name) {
    if (engine::UISprite* icon = spellIcon.get()) {
        icon->SetAtlas(atlas);
        icon->SetSpriteName(name);
    }
}

void AttunedSpellsButton::CantPress(bool cant) {
    // The base must get the flag too: the alpha only changes the look.
    SimpleButton<int>::CantPress(cant);
    if (engine::UIWidget* w = widget.get()) w->SetAlpha(cant ? 0.3f : 1.0f);
}

void AttunedSpellsButton::VisitFields(engine::FieldVisitor& v) {
    SimpleButton<int>::VisitFields(v);
    v("spellIcon", spellIcon);
    v("widget", widget);
}

ENGINE_COMPONENT(AttunedSpellsButton);

}  // namespace tharnvale
