/*
 * Loads and saves a label's settings and derives the text to draw from the stored one. The stored
 * text is never altered by the derivation, so switching plain text or the length limit affects the
 * next renderedText call without setting the text again.
 */
#include "engine/ui/ui_label.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/text/utf8.h"
#include "engine/ui/markup.h"

namespace engine {

ENGINE_COMPONENT(UILabel);

namespace {

const char* EffectName(UILabelEffect effect) {
    switch (effect) {
        case UILabelEffect::Shadow:
            return "shadow";
        case UILabelEffect::Outline:
            return "outline";
        case UILabelEffect::None:
            break;
    }
    return "none";
}

}  // namespace

void UILabel::VisitFields(FieldVisitor& v) {
    UIWidget::VisitFields(v);
    v("text", text_);
    v("plainText", plainText_);
    v("maxLength", maxLength_);
    v("fontSize", fontSize_);
    v("spacingX", spacingX_);
    v("spacingY", spacingY_);
    v("useFloatSpacing", useFloatSpacing_);
    std::string effect = EffectName(effect_);
    v("effect", effect);
    v("effectColor", effectColor_);
    v("effectDistance", effectDistance_);
    if (!v.reading()) return;
    if (maxLength_ < 0) maxLength_ = 0;
    if (effect == "none")
        effect_ = UILabelEffect::None;
    else if (effect == "shadow")
        effect_ = UILabelEffect::Shadow;
    else if (effect == "outline")
        effect_ = UILabelEffect::Outline;
    else
        throw FieldError("field 'effect': expected none, shadow or outline, got '" + effect + "'");
    // Written as a negation so that NaN, which fails every comparison, also becomes 0 along with
    // negative distances.
    if (!(effectDistance_ >= 0.0f)) effectDistance_ = 0.0f;
}

// Builds a new string per call. Markup goes before the cut, so tags don't count towards the limit:
// "[ff0000]Hello" with maxLength 3 gives "Hel".
std::string UILabel::renderedText() const {
    // Text from the network may be broken UTF-8; a label never draws half a character.
    std::string shown = SanitizeUtf8(plainText_ ? text_ : StripMarkup(text_));
    if (maxLength_ > 0) shown = std::string(Utf8Truncate(shown, static_cast<size_t>(maxLength_)));
    return shown;
}

}  // namespace engine
