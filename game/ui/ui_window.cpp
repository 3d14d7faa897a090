/*
 * Implements the shared life of a window: recording its panel depth, moving its panels, opening,
 * closing and finding its parts. The object's active flag is the only record of being open, so
 * Open and Close test it before changing it.
 */
#include "game/ui/ui_window.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

void UIWindow::InitWindow() {
    _panel = gameObject().GetComponent<engine::UIPanel>();
    // Must be read before the first RaiseTo, because depth() adds the raise to this value. A
    // window without a panel counts as depth 0.
    templateDepth_ = _panel ? _panel->depth() : 0;
}

void UIWindow::RaiseTo(int depth) {
    // The step may be negative: going from 13 back to 10 moves each panel by -3, which keeps the
    // distances between them.
    const int step = depth - this->depth();
    if (step == 0) return;
    for (engine::UIPanel* p : gameObject().GetComponentsInChildren<engine::UIPanel>(true))
        p->SetDepth(p->depth() + step);
    raise_ += step;
}

int UIWindow::topDepth() const {
    int top = depth();
    for (const engine::UIPanel* p : gameObject().GetComponentsInChildren<engine::UIPanel>(true))
        top = std::max(top, p->depth());
    return top;
}

void UIWindow::SetIObject(const std::any&) {}

UIWindow* UIWindow::Open() {
    // Read before activation; afterwards isOpen would be true every time and the listeners would
    // never be added.
    const bool wasOpen = isOpen();
    gameObject().SetActive(true);
    if (!wasOpen) AddListeners();
    return this;
}

UIWindow* UIWindow::Close() {
    // Tested before deactivation, so closing a closed window does not remove its listeners twice.
    if (isOpen()) RemoveListeners();
    gameObject().SetActive(false);
    return this;
}

engine::SceneObject* UIWindow::PartObject(std::string_view path) const {
    // Unlike Part, this asks for no component; the caller must handle null when the path is not
    // found.
    engine::Transform* t = transform().Find(path);
    if (!t)
        engine::Log::Error(std::string(WindowName(WindowEnum)) + ": no such part '" +
                           std::string(path) + "' in its template");
    return t ? &t->gameObject() : nullptr;
}

void UIWindow::PlaySound(std::string_view key) {
    if (UISingleton* ui = UISingleton::Current()) ui->PlaySound(key);
}

}  // namespace tharnvale
