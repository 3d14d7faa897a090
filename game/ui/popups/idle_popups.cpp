/*
 * Three independent pop-ups whose InitWindow finds a template part and whose setters write to it,
 * doing nothing if it is absent. The dialogue and interaction windows also reset their part on
 * Close. The interaction window queues callbacks until ExecuteInteractive runs them in the order
 * they were added.
 */
#include "game/ui/popups/idle_popups.h"

#include <algorithm>

namespace tharnvale {

std::span<const TemplateCallback<DialoguePopUp>> DialoguePopUp::TemplateCallbacks() {
    static constexpr TemplateCallback<DialoguePopUp> rows[] = {
        {"SimpleClose", &DialoguePopUp::SimpleClose}};
    return rows;
}

void DialoguePopUp::InitWindow() {
    textField = Part<engine::UILabel>("Text");
    if (textField) textField->SetText("");
    UIWindow::InitWindow();
}

UIWindow* DialoguePopUp::Close() {
    // Cleared so that the next opening does not start with the old line.
    if (textField) textField->SetText("");
    return UIWindow::Close();
}

void DialoguePopUp::SetIObject(const std::any& infObject) {
    // The pointer form of any_cast yields null on another type instead of throwing. The match is
    // exact: a stored const char* is ignored.
    if (const auto* text = std::any_cast<std::string>(&infObject); text && textField)
        textField->SetText(*text);
}

std::span<const TemplateCallback<InteractiovPopUp>> InteractiovPopUp::TemplateCallbacks() {
    static constexpr TemplateCallback<InteractiovPopUp> rows[] = {
        {"ExecuteInteractive", &InteractiovPopUp::ExecuteInteractive}};
    return rows;
}

void InteractiovPopUp::InitWindow() {
    iconActive = Part<engine::UISprite>("Icon");
    UIWindow::InitWindow();
}

UIWindow* InteractiovPopUp::Close() {
    // The icon stays invisible until ChangeIcon restores its alpha; queued callbacks are left in
    // place.
    if (iconActive) iconActive->SetAlpha(0.0f);
    return UIWindow::Close();
}

void InteractiovPopUp::SetCallBack(engine::Action<> callback) {
    // Empty callbacks are dropped; one added twice is kept twice and runs twice.
    if (callback) onInteractiveExecute.push_back(std::move(callback));
}

void InteractiovPopUp::RemoveCallBack(const engine::Action<>& callback) {
    // Removes the first match only, so a callback added twice needs two removals.
    auto it = std::find(onInteractiveExecute.begin(), onInteractiveExecute.end(), callback);
    if (it != onInteractiveExecute.end()) onInteractiveExecute.erase(it);
}

void InteractiovPopUp::ExecuteInteractive() {
    // The list is taken out first, so a callback may add or remove others without disturbing the
    // loop. One added during the run waits for the next press.
    std::vector<engine::Action<>> taken = std::move(onInteractiveExecute);
    onInteractiveExecute.clear();
    for (const engine::Action<>& callback : taken) callback();
}

void InteractiovPopUp::ChangeIcon(const std::string& spriteName) {
    if (!iconActive) return;
    iconActive->SetAlpha(1.0f);
    iconActive->SetSpriteName(spriteName);
}

void StatusPopUp::InitWindow() {
    label = Part<engine::UILabel>("Label");
    UIWindow::InitWindow();
}

void StatusPopUp::SetStatus(const std::string& text) {
    if (label) label->SetText(text);
}

}  // namespace tharnvale
