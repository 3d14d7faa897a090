#pragma once
// A text field. Its text is kept valid: characters the validation refuses are dropped and
// the text is cut to `characterLimit` code points (0: no limit). The label, when there is
// one, shows the text. Pressing the field selects it (the focus); pressing elsewhere
// deselects it. Submit() raises onSubmit (the return key or the on-screen keyboard's "done").

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/ui_callbacks.h"
#include "engine/ui/ui_event_receiver.h"

namespace engine {

class UILabel;

// None keeps any valid text; Integer digits with one leading "-"; Alphanumeric ASCII letters
// and digits; Name printable text of any script: control characters (C0, DEL, C1) and the
// line and paragraph separators are dropped, so a name stays one line of visible text.
enum class UIInputValidation { None, Integer, Alphanumeric, Name };

class UIInput : public Component, public UIEventReceiver, public UICallbackFields {
public:
    Event<> onSubmit;
    Event<> onChange;

    const std::string& text() const { return text_; }
    // Validated and cut first; onChange runs with notify when the kept text differs.
    void SetText(std::string_view text, bool notify = true);
    void Submit() { onSubmit.Raise(); }

    bool isSelected() const { return selected_; }
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int codePoints);
    UIInputValidation validation() const { return validation_; }
    void SetValidation(UIInputValidation validation);
    UILabel* label() const { return label_.get(); }

    // What `text` becomes under a validation and a limit.
    static std::string Clean(std::string_view text, UIInputValidation validation, int limit);

    void OnSelect(bool selected) override { selected_ = selected; }

    void VisitFields(FieldVisitor& v) override;
    void VisitCallbackFields(const Visit& visit) override;

protected:
    void Awake() override;

private:
    void ShowText();

    std::string text_;
    int characterLimit_ = 0;
    UIInputValidation validation_ = UIInputValidation::None;
    Ref<UILabel> label_;
    bool selected_ = false;
    std::vector<std::string> onSubmitNames_;
    std::vector<std::string> onChangeNames_;
};

}  // namespace engine
