#pragma once
// A line or block of text. The text is kept exactly as set; renderedText() is what would be
// drawn: markup interpreted (and so removed) unless `plainText` is on, then cut to
// `maxLength` code points when that is above zero. Labels that show what players typed
// (names, chat) turn `plainText` on so that "[ff0000]" in a name stays visible text.
//
// A label drawn over the world, where nothing of the interface lies behind it, carries its
// own background: an outline (or a drop shadow) in `effectColor`, `effectDistance` units
// wide, drawn under the text.

#include <string>

#include "engine/ui/ui_widget.h"

namespace engine {

enum class UILabelEffect { None, Shadow, Outline };

class UILabel : public UIWidget {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    std::string renderedText() const;

    bool plainText() const { return plainText_; }
    void SetPlainText(bool on) { plainText_ = on; }
    int maxLength() const { return maxLength_; }
    void SetMaxLength(int codePoints) { maxLength_ = codePoints < 0 ? 0 : codePoints; }

    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    float spacingX() const { return spacingX_; }
    void SetSpacingX(float spacing) { spacingX_ = spacing; }
    float spacingY() const { return spacingY_; }
    void SetSpacingY(float spacing) { spacingY_ = spacing; }
    // Spacing in fractions of a pixel instead of whole pixels.
    bool useFloatSpacing() const { return useFloatSpacing_; }
    void SetUseFloatSpacing(bool on) { useFloatSpacing_ = on; }

    UILabelEffect effect() const { return effect_; }
    void SetEffect(UILabelEffect effect) { effect_ = effect; }
    const Color& effectColor() const { return effectColor_; }
    void SetEffectColor(const Color& color) { effectColor_ = color; }
    float effectDistance() const { return effectDistance_; }

    void VisitFields(FieldVisitor& v) override;

private:
    std::string text_;
    bool plainText_ = false;
    int maxLength_ = 0;
    int fontSize_ = 24;
    float spacingX_ = 0.0f;
    float spacingY_ = 0.0f;
    bool useFloatSpacing_ = false;
    UILabelEffect effect_ = UILabelEffect::None;
    Color effectColor_ = Color::black();
    float effectDistance_ = 2.0f;
};

}  // namespace engine
