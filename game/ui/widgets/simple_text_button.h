#pragma once
// The text buttons (value: an index, an item or spell id, a type code), the sprite buttons
// built on them, and the lobby's character buttons (value: the character's key).

#include <string>

#include "engine/ui/ui_sprite.h"
#include "game/ui/widgets/drag_cancel_button.h"

namespace tharnvale {

class SimpleTextButton : public DragCancelButton<int> {
public:
    float DragCancelThreshold() const override { return kTextButtonDragCancel; }
    void SetText(std::string text);
};

class SimpleSpriteButton : public SimpleTextButton {
public:
    std::string disabledSpriteName;
    std::string enabledSpriteName;
    engine::Ref<engine::UISprite> uISprite;

    // The sprite swaps to disabledSpriteName when marked and back when not, for buttons
    // that name an enabled sprite.
    void CantPress(bool cant) override;
    // The atlas changes only when one is given.
    void SetSprite(std::string name, std::string atlas = {});
    std::string GetIcon() const;
    std::string GetAtlas() const;

    void VisitFields(engine::FieldVisitor& v) override;
};

class SimpleLobbyButton : public DragCancelButton<std::string> {
public:
    float DragCancelThreshold() const override { return kLobbyButtonDragCancel; }
    // A character's name, as its player typed it.
    void SetText(std::string text);
};

}  // namespace tharnvale
