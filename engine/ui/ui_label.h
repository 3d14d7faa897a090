#pragma once
// A line or block of text. The text is kept exactly as set; renderedText() is what would be
// drawn: markup interpreted (and so removed) unless `plainText` is on, then cut to
// `maxLength` code points when that is above zero. Labels that show what players typed
// (names, chat) turn `plainText` on so that "[ff0000]" in a name stays visible text.

#include <string>

#include "engine/ui/ui_widget.h"

namespace engine {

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

    void VisitFields(FieldVisitor& v) override;

private:
    std::string text_;
    bool plainText_ = false;
    int maxLength_ = 0;
    int fontSize_ = 24;
    float spacingX_ = 0.0f;
    float spacingY_ = 0.0f;
    bool useFloatSpacing_ = false;
};

}  // namespace engine
