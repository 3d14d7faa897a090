/*
 * Sets the texts and sprites of the text, sprite and lobby buttons, doing nothing where the label
 * or sprite is not set.
 */
#include "game/ui/widgets/simple_text_button.h"

#include "engine/core/component_registry.h"
#include "game/ui/widgets/player_text.h"

namespace tharnvale {

void SimpleTextButton::SetText(std::string text) {
    if (engine::UILabel* label = uILabel.get()) label->SetText(std::move(text));
}

void SimpleSpriteButton::CantPress(bool cant) {
    // Without an enabledSpriteName the sprite is left alone, or unmarking would replace an icon
    // given by SetSprite with an empty name.
    if (engine::UISprite* sprite = uISprite.get(); sprite && !enabledSpriteName.empty())
        sprite->SetSpriteName(cant ? disabledSpriteName : enabledSpriteName);
    // The base call switches the collider and paints the label.
    SimpleTextButton::CantPress(cant);
}

void SimpleSpriteButton::SetSprite(std::string name, std::string atlas) {
    engine::UISprite* sprite = uISprite.get();
    if (!sprite) return;
    // An empty atlas keeps the current one, so SetSprite("") blanks only the icon.
    if (!atlas.empty()) sprite->SetAtlas(std::move(atlas));
    sprite->SetSpriteName(std::move(name));
}

std::string SimpleSpriteButton::GetIcon() const {
    return uISprite ? uISprite->spriteName() : std::string{};
}

std::string SimpleSpriteButton::GetAtlas() const {
    return uISprite ? uISprite->atlas() : std::string{};
}

void SimpleSpriteButton::VisitFields(engine::FieldVisitor& v) {
    SimpleTextButton::VisitFields(v);
    v("disabledSpriteName", disabledSpriteName);
    v("enabledSpriteName", enabledSpriteName);
    v("uISprite", uISprite);
}

void SimpleLobbyButton::SetText(std::string text) {
    // ShowPlayerText shows markup typed in a name as plain characters and cuts long names.
    if (engine::UILabel* label = uILabel.get()) ShowPlayerText(*label, std::move(text));
}

ENGINE_COMPONENT(SimpleTextButton);
ENGINE_COMPONENT(SimpleSpriteButton);
ENGINE_COMPONENT(SimpleLobbyButton);

}  // namespace tharnvale
