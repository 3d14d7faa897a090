#pragma once
// Two list windows filled by the world object that opens them.
//
// ShowBySelectedWindow: a title and one button per action (buy, sell, enchant, learn,
// leave). Button i runs action i; an entry without an action does nothing but log. Closing
// drops the actions; SClose brings the heads-up display back.
//
// ShowGlobalTravel: the known destinations. Pressing one previews it; TravelToSelected
// hands the previewed one's key to the callback of the last SetButtons, once per press.
// Empty places and keys without a teleport point are left out of the list; an empty list
// previews nothing and travels nowhere.
//
// Both keep the buttons they stop using in a pool and take them back, front first, before
// making new ones from the button template.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/object.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_sprite.h"
#include "game/data/model/teleport_point.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

// The pooled buttons of one list.
class PooledButtonList {
public:
    std::vector<engine::Ref<SimpleTextButton>> currentButtons;
    std::vector<engine::Ref<SimpleTextButton>> poolButtons;

    // Grows or shrinks the buttons in use to `count`, under `grid`; spare buttons go back
    // under `owner`, hidden and without press callbacks. Fewer than `count` when the
    // template makes no button (logged by `who`).
    void Resize(size_t count, engine::Transform& grid, engine::Transform& owner,
                const std::string& prefabButton, const char* who);
};

class ShowBySelectedWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ShowBySelectedWindow;
    ShowBySelectedWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<ShowBySelectedWindow>> TemplateCallbacks();

    std::vector<engine::Action<>> cashedActions;
    engine::Ref<engine::UILabel> labelWindow;
    std::string prefabButton = "ListActionButton";
    engine::Ref<engine::UIGrid> uIGrid;

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;
    void SetButtons(const std::string& title, const std::vector<std::string>& names,
                    std::vector<engine::Action<>> actions);
    void SClose();
    // Presses the listed button of that name, as a player does; false when none has it.
    bool Choose(const std::string& name);

    // The names listed, by entry index.
    std::vector<std::string> names;
    const PooledButtonList& buttons() const { return buttons_; }

private:
    void InvokeCashed(int index);
    PooledButtonList buttons_;
};

class ShowGlobalTravel final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::ShowGlobalTravel;
    ShowGlobalTravel() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<ShowGlobalTravel>> TemplateCallbacks();

    engine::Ref<engine::UIScrollView> scrollView;
    engine::Ref<engine::UISprite> previewLocation;
    engine::Ref<engine::UILabel> previewLocationText;
    std::vector<TeleportPointData> _tpd;
    engine::Action<int> callback;
    int lastIndex = -1;
    std::string prefabButton = "ListActionButton";
    engine::Ref<engine::UIGrid> uIGrid;

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;
    void SetButtons(const std::vector<std::optional<TeleportPointData>>& points,
                    engine::Action<int> travel);
    void DrawSelection(int index);
    void TravelToSelected();
    void SClose();

    const PooledButtonList& buttons() const { return buttons_; }

private:
    PooledButtonList buttons_;
};

}  // namespace tharnvale
