/*
 * Fills two list windows with pooled buttons and leads each press back to what the opener handed
 * in. SetButtons resizes the button list, gives every button its index and binds it; the index
 * then selects an action or a destination. The action list runs its entry at once, while the
 * travel list only previews it and waits for TravelToSelected. Both depend on button i and data
 * entry i belonging together. Closing drops the data but keeps the buttons for the next
 * SetButtons.
 */
#include "game/ui/windows/action_list_windows.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_drag_scroll_view.h"
#include "engine/ui/ui_templates.h"
#include "game/ui/hud/game_play_window.h"
#include "game/ui/ui_singleton.h"
#include "game/ui/windows/world_window_operations.h"

namespace tharnvale {

// Spares leave from the back of the list and join the end of the pool, while reuse takes the
// pool's front. With five buttons and a count of 3, buttons 4 and 3 enter an empty pool in that
// order; growing to 4 then brings back old button 4 as entry 3. A button therefore has no lasting
// index, and callers must set its text, value and callback after each call.
void PooledButtonList::Resize(size_t count, engine::Transform& grid, engine::Transform& owner,
                              const std::string& prefabButton, const char* who) {
    while (currentButtons.size() > count) {
        // Copied before the pop, which destroys the element in the list.
        engine::Ref<SimpleTextButton> spare = currentButtons.back();
        currentButtons.pop_back();
        // A button destroyed elsewhere reads as null here and is dropped without entering the
        // pool.
        if (SimpleTextButton* b = spare.get()) {
            b->transform().SetParent(&owner, false);
            b->SetEnable(false);
            b->Pressed.Clear();
            poolButtons.push_back(spare);
        }
    }
    while (currentButtons.size() < count) {
        SimpleTextButton* button = nullptr;
        if (!poolButtons.empty()) {
            button = poolButtons.front().get();
            poolButtons.erase(poolButtons.begin());
            // The dead entry has already been erased, so the loop moves on to the next pooled
            // button or, once the pool is empty, to building one.
            if (!button) continue;
            button->transform().SetParent(&grid, false);
        } else {
            // The callback table is empty because the windows bind the presses themselves in
            // SetButtons.
            engine::SceneObject* made =
                owner.gameObject().engine().System<engine::UITemplates>().Build(prefabButton, &grid,
                                                                                {});
            button = made ? made->GetComponent<SimpleTextButton>() : nullptr;
            if (!button) {
                // An object without the button component would otherwise stay under the grid with
                // nothing in the list pointing to it.
                if (made) engine::Destroy(made);
                engine::Log::Error(std::string(who) + ": template '" + prefabButton +
                                   "' makes no button");
                // Leaves the list shorter than count, which is why callers loop over
                // currentButtons and not over their own data.
                return;
            }
        }
        button->SetEnable(true);
        currentButtons.emplace_back(button);
    }
    // Named by place, so that scripts and tools can point at the n-th entry.
    for (size_t i = 0; i < currentButtons.size(); ++i)
        if (SimpleTextButton* b = currentButtons[i].get())
            b->gameObject().SetName(std::to_string(i));
}

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Close runs even when there is no window manager. It is the window's own override, so the list
// data is dropped as well.
void ShowGamePlayThenClose(UIWindow& window) {
    if (UISingleton* ui = UISingleton::Current()) ui->ShowWindow<GamePlayWindow>();
    window.Close();
}

}  // namespace

// Action list.

std::span<const TemplateCallback<ShowBySelectedWindow>> ShowBySelectedWindow::TemplateCallbacks() {
    // Static storage keeps the rows alive after the return, as the span only points at them.
    static constexpr TemplateCallback<ShowBySelectedWindow> rows[] = {
        {"SClose", &ShowBySelectedWindow::SClose}};
    return rows;
}

void ShowBySelectedWindow::InitWindow() {
    labelWindow = Part<engine::UILabel>("labelWindow");
    uIGrid = Part<engine::UIGrid>("uIGrid");
    UIWindow::InitWindow();
}

UIWindow* ShowBySelectedWindow::Open() {
    PlaySound("popup");
    return UIWindow::Open();
}

UIWindow* ShowBySelectedWindow::Close() {
    // The buttons keep their bindings after this. A late press then finds no action in
    // InvokeCashed and only logs, and Choose finds no name.
    cashedActions.clear();
    names.clear();
    return UIWindow::Close();
}

void ShowBySelectedWindow::SClose() {
    engine::Log::Info("ShowBySelectedWindow: closed");
    ShowGamePlayThenClose(*this);
}

// The two lists may differ in length: a name without a matching action still gets a button, and
// pressing it only logs a warning.
void ShowBySelectedWindow::SetButtons(const std::string& title,
                                      const std::vector<std::string>& names,
                                      std::vector<engine::Action<>> actions) {
    if (engine::UILabel* label = labelWindow.get()) label->SetText(title);
    // Without a grid the buttons hang directly under the window.
    engine::Transform& grid = uIGrid ? uIGrid->transform() : transform();
    buttons_.Resize(names.size(), grid, transform(), prefabButton, "ShowBySelectedWindow");
    cashedActions = std::move(actions);
    this->names = names;
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + Quoted(name);
    engine::Log::Info("ShowBySelectedWindow.SetButtons(" + Quoted(title) + ": " + list + ")");
    for (size_t i = 0; i < buttons_.currentButtons.size(); ++i) {
        SimpleTextButton* b = buttons_.currentButtons[i].get();
        if (!b) continue;
        // Buttons that stayed in use across two calls still carry the old binding; without this,
        // one press would run the action twice.
        b->Pressed.Clear();
        // In range, because Resize never leaves more buttons than names.
        b->SetText(names[i]);
        b->SetCallbackValue(static_cast<int>(i));
        b->Pressed += engine::Bind(this, &ShowBySelectedWindow::InvokeCashed);
        b->CantPress(false);
    }
    if (uIGrid) uIGrid->Reposition();
}

// With equal names the first pressable one wins: for "Buy", "Buy" with the first button not
// pressable, the second is pressed.
bool ShowBySelectedWindow::Choose(const std::string& name) {
    for (size_t i = 0; i < names.size() && i < buttons_.currentButtons.size(); ++i)
        if (names[i] == name)
            if (SimpleTextButton* b = buttons_.currentButtons[i].get(); b && b->pressable()) {
                engine::Log::Info("ShowBySelectedWindow: " + Quoted(name) + " pressed");
                // Press and release go through the button itself, so the action runs by the same
                // binding that a player's press uses.
                b->OnPress(true);
                b->OnPress(false);
                return true;
            }
    return false;
}

void ShowBySelectedWindow::InvokeCashed(int index) {
    if (index < 0 || static_cast<size_t>(index) >= cashedActions.size() ||
        !cashedActions[static_cast<size_t>(index)]) {
        engine::Log::Warning("ShowBySelectedWindow: entry " + std::to_string(index) +
                             " has no action; nothing happens");
        return;
    }
    // A copy: the action may close the window, which drops the list.
    const engine::Action<> action = cashedActions[static_cast<size_t>(index)];
    action();
}

// Travel list.

std::span<const TemplateCallback<ShowGlobalTravel>> ShowGlobalTravel::TemplateCallbacks() {
    static constexpr TemplateCallback<ShowGlobalTravel> rows[] = {
        {"SClose", &ShowGlobalTravel::SClose},
        {"TravelToSelected", &ShowGlobalTravel::TravelToSelected}};
    return rows;
}

void ShowGlobalTravel::InitWindow() {
    scrollView = Part<engine::UIScrollView>("scrollView");
    uIGrid = Part<engine::UIGrid>("scrollView/uIGrid");
    previewLocation = Part<engine::UISprite>("previewLocation");
    previewLocationText = Part<engine::UILabel>("previewLocationText");
    UIWindow::InitWindow();
}

UIWindow* ShowGlobalTravel::Open() {
    PlaySound("popup");
    // Only SClose shows the heads-up display again; a plain Close leaves it hidden.
    if (UISingleton* ui = UISingleton::Current()) ui->HideWindow<GamePlayWindow>();
    return UIWindow::Open();
}

UIWindow* ShowGlobalTravel::Close() {
    _tpd.clear();
    // With the callback gone and the index at -1, TravelToSelected does nothing until the next
    // SetButtons.
    callback = nullptr;
    lastIndex = -1;
    return UIWindow::Close();
}

void ShowGlobalTravel::SClose() {
    ShowGamePlayThenClose(*this);
}

void ShowGlobalTravel::SetButtons(const std::vector<std::optional<TeleportPointData>>& points,
                                  engine::Action<int> travel) {
    // One callback: a second list while open replaces the first's, so one press travels once.
    callback = std::move(travel);
    _tpd.clear();
    std::string keys;
    for (const auto& p : points)
        if (p) keys += (keys.empty() ? "" : " ") + std::to_string(p->key);
    // Logs the keys as offered, including those the teleport point test below leaves out.
    engine::Log::Info("ShowGlobalTravel.SetButtons(" + keys + ")");
    IWorldWindowOperations& ops = IWorldWindowOperations::Current();
    // Buttons are numbered by this filtered list. From A, an empty place and B, with both points
    // known, B becomes entry 1 and not 2.
    for (const auto& point : points)
        if (point && ops.HasTeleportPoint(point->key)) _tpd.push_back(*point);
    engine::Transform& grid = uIGrid ? uIGrid->transform() : transform();
    buttons_.Resize(_tpd.size(), grid, transform(), prefabButton, "ShowGlobalTravel");
    for (size_t i = 0; i < buttons_.currentButtons.size(); ++i) {
        SimpleTextButton* b = buttons_.currentButtons[i].get();
        if (!b) continue;
        b->Pressed.Clear();
        b->SetText(_tpd[i].Name);
        b->SetCallbackValue(static_cast<int>(i));
        b->Pressed += engine::Bind(this, &ShowGlobalTravel::DrawSelection);
        b->CantPress(false);
        if (auto* drag = b->GetComponent<engine::UIDragScrollView>())
            drag->SetScrollView(scrollView.get());
    }
    if (uIGrid) uIGrid->Reposition();
    // Previews the first destination, so travel is possible without a prior press. On an empty
    // list index 0 is out of range, which clears the preview and the choice.
    DrawSelection(0);
}

void ShowGlobalTravel::DrawSelection(int index) {
    if (index < 0 || static_cast<size_t>(index) >= _tpd.size()) {
        // Nothing to preview: the picture and the name stay empty.
        lastIndex = -1;
        if (engine::UISprite* picture = previewLocation.get()) picture->SetSpriteName("");
        if (engine::UILabel* label = previewLocationText.get()) label->SetText("");
        return;
    }
    lastIndex = index;
    const TeleportPointData& point = _tpd[static_cast<size_t>(index)];
    if (engine::UISprite* picture = previewLocation.get()) {
        picture->SetAtlas(point.atlas);
        picture->SetSpriteName(point.spriteName);
    }
    if (engine::UILabel* label = previewLocationText.get()) label->SetText(point.Name);
}

void ShowGlobalTravel::TravelToSelected() {
    // The index is tested against the current list, since DrawSelection and SetButtons change them
    // at different moments.
    if (lastIndex < 0 || static_cast<size_t>(lastIndex) >= _tpd.size() || !callback) {
        engine::Log::Info("ShowGlobalTravel: no destination is chosen; nobody travels");
        return;
    }
    // Key and callback are both copied first, because the callback may close this window, which
    // clears the list and the stored callback.
    const int key = _tpd[static_cast<size_t>(lastIndex)].key;
    const engine::Action<int> travel = callback;
    travel(key);
}

}  // namespace tharnvale
