#pragma once
// Labels that show what players typed (character names, nicknames in room messages): such
// text is shown as it was typed, never read as markup, and cut to a length that fits.

#include <string>

#include "engine/ui/ui_label.h"
#include "game/data/strings/character_name.h"

namespace tharnvale {

inline void ShowPlayerText(engine::UILabel& label, std::string text,
                           int maxLength = kPlayerTextMaxLength) {
    label.SetPlainText(true);
    label.SetMaxLength(maxLength);
    label.SetText(std::move(text));
}

}  // namespace tharnvale
