/*
 * Holds two layouts of a question in one window and reveals one at a time. Open hides both, so
 * Show or ShowThird must come after it to fill a layout, store the caller's callback and make the
 * layout visible. The four button methods differ only in the callback slot and the answer they
 * pass to Answer.
 */
#include "game/ui/popups/accept_window.h"

namespace tharnvale {

std::span<const TemplateCallback<AcceptWindow>> AcceptWindow::TemplateCallbacks() {
    // Static, so the returned span stays valid after the call.
    static constexpr TemplateCallback<AcceptWindow> rows[] = {
        {"Apply", &AcceptWindow::Apply},
        {"Cancel", &AcceptWindow::Cancel},
        {"ApplyLeft", &AcceptWindow::ApplyLeft},
        {"ApplyRight", &AcceptWindow::ApplyRight},
    };
    return rows;
}

// Parts a template lacks are tolerated: the methods below test each reference before using it.
void AcceptWindow::InitWindow() {
    variantDva = PartObject("variantDva");
    variantTri = PartObject("variantTri");
    textLabel = Part<engine::UILabel>("variantDva/Text");
    applyButtonLabel = Part<engine::UILabel>("variantDva/Apply/Label");
    textLabeltRI = Part<engine::UILabel>("variantTri/Text");
    applyButtonLabelLeft = Part<engine::UILabel>("variantTri/Left/Label");
    applyButtonLabelRight = Part<engine::UILabel>("variantTri/Right/Label");
    UIWindow::InitWindow();
}

UIWindow* AcceptWindow::Open() {
    if (variantDva) variantDva->SetActive(false);
    if (variantTri) variantTri->SetActive(false);
    PlaySound("popup");
    return UIWindow::Open();
}

void AcceptWindow::Show(const std::string& Text, engine::Action<bool> accepted,
                        const std::string& ApplyButtonText) {
    _accepted = std::move(accepted);
    if (applyButtonLabel) applyButtonLabel->SetText(ApplyButtonText);
    if (textLabel) textLabel->SetText(Text);
    if (variantDva) variantDva->SetActive(true);
    if (variantTri) variantTri->SetActive(false);
}

void AcceptWindow::ShowThird(const std::string& Text, engine::Action<bool> left,
                             const std::string& RightText, const std::string& LeftText) {
    // Drops a two-answer callback that is still waiting, since its layout is about to be hidden.
    _accepted = nullptr;
    _acceptedTri = std::move(left);
    if (applyButtonLabelLeft) applyButtonLabelLeft->SetText(LeftText);
    if (applyButtonLabelRight) applyButtonLabelRight->SetText(RightText);
    if (textLabeltRI) textLabeltRI->SetText(Text);
    if (variantDva) variantDva->SetActive(false);
    if (variantTri) variantTri->SetActive(true);
}

// The callback is taken out and the pop-up closed before it runs, so that an answer that
// asks a new question through this pop-up keeps the new question open.
void AcceptWindow::Answer(engine::Action<bool>& callback, bool answer) {
    engine::Action<bool> taken = std::move(callback);
    // Emptied explicitly, so the slot does not depend on what a move leaves behind.
    callback = nullptr;
    Close();
    taken(answer);
}

void AcceptWindow::Apply() {
    Answer(_accepted, true);
}
void AcceptWindow::Cancel() {
    Answer(_accepted, false);
}
// ShowThird has one callback for both named buttons: left arrives as true, right as false.
void AcceptWindow::ApplyLeft() {
    Answer(_acceptedTri, true);
}
void AcceptWindow::ApplyRight() {
    Answer(_acceptedTri, false);
}

}  // namespace tharnvale
