/*
 * Keeps a text field's content valid by passing loaded, assigned and re-validated text through
 * Clean, which filters by the validation and then applies the length limit. SetText stores the
 * result, updates the label and only then raises onChange. Loading stores the cleaned text
 * directly, and Awake brings the label up to date.
 */
#include "engine/ui/ui_input.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/text/utf8.h"
#include "engine/ui/ui_label.h"

namespace engine {

ENGINE_COMPONENT(UIInput);

namespace {

const char* ValidationName(UIInputValidation v) {
    switch (v) {
        case UIInputValidation::Integer:
            return "integer";
        case UIInputValidation::Alphanumeric:
            return "alphanumeric";
        case UIInputValidation::Name:
            return "name";
        case UIInputValidation::None:
            break;
    }
    return "none";
}

// Plain ASCII ranges, as in IsLetter: the bytes of a multi-byte character match neither, so
// filtering byte by byte can't leave half a character behind.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Valid UTF-8 in, the same text without control characters and line breaks of any kind out.
std::string PrintableOnly(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // The lead byte gives the sequence length, for example 0xC3 means two bytes; this holds
        // only for valid UTF-8, so the caller sanitizes first. Without the unsigned cast, bytes
        // from 0x80 up could be negative and pass for ASCII.
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view one = text.substr(i, length);
        // Advances before the checks below, since their `continue` would otherwise loop on the
        // same character forever.
        i += length;
        if (lead < 0x20 || lead == 0x7F) continue;
        // C1 controls: U+0080..U+009F are C2 80..C2 9F.
        if (lead == 0xC2 && one.size() == 2 && static_cast<unsigned char>(one[1]) < 0xA0) continue;
        // U+2028 and U+2029: E2 80 A8 and E2 80 A9.
        if (one == "\xE2\x80\xA8" || one == "\xE2\x80\xA9") continue;
        out += one;
    }
    return out;
}

}  // namespace

void UIInput::VisitFields(FieldVisitor& v) {
    std::string validation = ValidationName(validation_);
    v("value", text_);
    v("characterLimit", characterLimit_);
    v("validation", validation);
    v("label", label_);
    v("onSubmit", onSubmitNames_);
    v("onChange", onChangeNames_);
    if (!v.reading()) return;
    if (validation == "none")
        validation_ = UIInputValidation::None;
    else if (validation == "integer")
        validation_ = UIInputValidation::Integer;
    else if (validation == "alphanumeric")
        validation_ = UIInputValidation::Alphanumeric;
    else if (validation == "name")
        validation_ = UIInputValidation::Name;
    else
        throw FieldError("field 'validation': expected none, integer, alphanumeric or name, got '" +
                         validation + "'");
    if (characterLimit_ < 0) characterLimit_ = 0;
    // Comes last because it needs the validation and limit just read. It raises no onChange.
    text_ = Clean(text_, validation_, characterLimit_);
}

void UIInput::VisitCallbackFields(const Visit& visit) {
    visit("onSubmit", onSubmitNames_, [this](const Action<>& a) { onSubmit.Subscribe(a); });
    visit("onChange", onChangeNames_, [this](const Action<>& a) { onChange.Subscribe(a); });
}

void UIInput::Awake() {
    ShowText();
}

// Filters before cutting, so refused characters don't use up the limit: "a1b2c3" as Integer with
// limit 2 gives "12". A "-" is kept only while nothing has been kept before it, so "1-2" becomes
// "12", but a lone "-" or an empty result can remain.
std::string UIInput::Clean(std::string_view text, UIInputValidation validation, int limit) {
    std::string out;
    switch (validation) {
        case UIInputValidation::None:
            out = SanitizeUtf8(text);
            break;
        case UIInputValidation::Integer:
            for (char c : text)
                if (IsDigit(c) || (c == '-' && out.empty())) out += c;
            break;
        case UIInputValidation::Alphanumeric:
            for (char c : text)
                if (IsDigit(c) || IsLetter(c)) out += c;
            break;
        case UIInputValidation::Name:
            out = PrintableOnly(SanitizeUtf8(text));
            break;
    }
    if (limit > 0) out = std::string(Utf8Truncate(out, static_cast<size_t>(limit)));
    return out;
}

// Compares the cleaned text with the stored one, so adding a letter to an integer field changes
// nothing and raises nothing. Clean builds a new string first, which lets the setters below pass
// text_ itself.
void UIInput::SetText(std::string_view text, bool notify) {
    std::string kept = Clean(text, validation_, characterLimit_);
    if (kept == text_) return;
    text_ = std::move(kept);
    ShowText();
    if (notify) onChange.Raise();
}

// Cleans the current text again, so a tighter limit cuts it at once and raises onChange if it
// differs. Raising the limit later doesn't bring the cut characters back.
void UIInput::SetCharacterLimit(int codePoints) {
    characterLimit_ = codePoints < 0 ? 0 : codePoints;
    SetText(text_);
}

void UIInput::SetValidation(UIInputValidation validation) {
    // Must be stored before SetText, which cleans with the member's value.
    validation_ = validation;
    SetText(text_);
}

void UIInput::ShowText() {
    if (UILabel* l = label_.get()) l->SetText(text_);
}

}  // namespace engine
