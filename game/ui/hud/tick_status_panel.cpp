/*
 * Shows a character's timed statuses as icons, one for each pair of status id and buff or debuff
 * side, with repeats counted on the icon. Init subscribes to the status component and draws at
 * once; from then on a shift event rebuilds the set of icons, while a redraw event changes just
 * their fill. GetByM_TD finds or obtains an icon, TakeIcon prefers pooled ones and ToPool takes
 * them back. A view moves between two lists: tsV for icons on show, poolTsV for spares.
 */
#include "game/ui/hud/tick_status_panel.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_templates.h"
#include "game/characters/stats/status_component.h"
#include "game/ui/hud/player_stats_link.h"

namespace tharnvale {

// Icon.

void TickStatusView::SetBuff(bool isBuff) {
    thisisbuff = isBuff;
    if (engine::UISprite* sprite = icon.get()) {
        engine::Color color = isBuff ? engine::Color::white() : debuffColor;
        // The tint replaces the whole colour, so the sprite's present alpha is carried over to
        // keep any fade.
        color.a = sprite->alpha();
        sprite->SetColor(color);
    }
}

void TickStatusView::SetFill(float f) {
    // A stacked icon stands for several statuses with different times left, so no single fill
    // applies; DrawStack hides the filling for it.
    if (stack > 1) return;
    if (engine::UISprite* sprite = filling.get()) sprite->SetFillAmount(f);
}

void TickStatusView::DrawStack(int s) {
    // The count of 1 shows the filling and no number; 3 hides the filling and writes "3".
    if (engine::UISprite* sprite = filling.get()) sprite->gameObject().SetActive(s == 1);
    stack = s;
    if (engine::UILabel* label = stackL.get()) label->SetText(s == 1 ? "" : std::to_string(s));
}

void TickStatusView::SetIcon(const std::string& atlas, const std::string& name) {
    if (engine::UISprite* sprite = icon.get()) {
        sprite->SetAtlas(atlas);
        sprite->SetSpriteName(name);
    }
}

void TickStatusView::VisitFields(engine::FieldVisitor& v) {
    v("icon", icon);
    v("filling", filling);
    v("stackL", stackL);
    v("debuffColor", debuffColor);
}

// Panel.

void TickStatusPanel::Init() {
    // Leaves the earlier component first, so calling Init again does not subscribe twice.
    Drop();
    cw = PlayerStatsLink::Statuses();
    if (!cw) return;
    cw->TickStatusRedraw.Subscribe(engine::Bind(this, &TickStatusPanel::Redraw));
    cw->TickStatusShift.Subscribe(engine::Bind(this, &TickStatusPanel::Shift));
    // Statuses that began before the subscription raise no event now, so they are drawn here.
    Shift();
}

void TickStatusPanel::Drop() {
    if (!cw) return;
    // A character that is gone took its events with it.
    if (PlayerStatsLink::Statuses() != cw) {
        cw = nullptr;
        return;
    }
    cw->TickStatusRedraw.Unsubscribe(engine::Bind(this, &TickStatusPanel::Redraw));
    cw->TickStatusShift.Unsubscribe(engine::Bind(this, &TickStatusPanel::Shift));
    cw = nullptr;
}

void TickStatusPanel::Clear() {
    // Iterates over a copy, because ToPool erases from tsV and would invalidate a loop running on
    // it.
    const std::vector<engine::Ref<TickStatusView>> visible = tsV;
    for (const engine::Ref<TickStatusView>& v : visible)
        if (TickStatusView* view = v.get()) ToPool(*view);
    tsV.clear();
}

// Rebuilds the counts from zero by mark and sweep: every icon on show is marked for removal, each
// status unmarks its icon and adds one to its stack, and icons still marked go to the pool. Three
// buffs with the same id draw the stack as 1, 2 and then 3 on one icon.
void TickStatusPanel::Shift() {
    if (!cw) return;
    for (const engine::Ref<TickStatusView>& v : tsV) {
        if (TickStatusView* view = v.get()) {
            view->stack = 0;
            view->queueInactive = true;
        }
    }
    for (const TickStatus& status : cw->getAllStatus()) {
        TickStatusView* view = GetByM_TD(status);
        if (!view) continue;
        view->queueInactive = false;
        view->DrawStack(view->stack + 1);
    }
    std::vector<engine::Ref<TickStatusView>> keep;
    const std::vector<engine::Ref<TickStatusView>> visible = tsV;
    for (const engine::Ref<TickStatusView>& v : visible) {
        TickStatusView* view = v.get();
        if (!view) continue;
        if (view->queueInactive)
            ToPool(*view);
        else
            keep.push_back(v);
    }
    tsV = std::move(keep);
    if (engine::UIGrid* grid = buffStack.get()) grid->Reposition();
    if (engine::UIGrid* grid = debuffStack.get()) grid->Reposition();
    PlaceDebuffRow();
}

void TickStatusPanel::Redraw(const std::vector<TickStatus>& statuses) {
    for (const TickStatus& status : statuses)
        for (const engine::Ref<TickStatusView>& v : tsV)
            if (TickStatusView* view = v.get();
                view && view->M_TD == status.M_Id && view->buff() == status.pasitive)
                view->SetFill(status.GetPercent());
}

TickStatusView* TickStatusPanel::GetByM_TD(const TickStatus& status) {
    for (const engine::Ref<TickStatusView>& v : tsV)
        if (TickStatusView* view = v.get();
            view && view->M_TD == status.M_Id && view->buff() == status.pasitive)
            return view;
    TickStatusView* view = TakeIcon(status.pasitive);
    if (!view) return nullptr;
    view->M_TD = status.M_Id;
    view->SetBuff(status.pasitive);
    if (engine::UISprite* fill = view->filling.get()) fill->SetFillAmount(1.0f);
    // Shift adds one for each status it meets, so a fresh icon must start at 0 to show 1 for its
    // first.
    view->stack = 0;
    if (status.spell) {
        view->SetIcon(status.spell->IconAtlas, status.spell->IconName);
    } else {
        view->SetIcon({}, {});
        // insert reports true the first time an id is added, so a missing definition is logged
        // once per id and not on every shift.
        if (undefinedSpells_.insert(status.M_Id).second)
            engine::Log::Error("TickStatusPanel: spell " + std::to_string(status.M_Id) +
                               " has no definition; its status icon shows no picture");
    }
    tsV.push_back(view);
    return view;
}

TickStatusView* TickStatusPanel::TakeIcon(bool isBuff) {
    engine::UIGrid* row = isBuff ? buffStack.get() : debuffStack.get();
    engine::Transform* parent = row ? &row->transform() : &transform();
    // Oldest spare first. References whose view has been destroyed are dropped on the way, and a
    // new icon is built once the pool runs out.
    while (!poolTsV.empty()) {
        engine::Ref<TickStatusView> taken = poolTsV.front();
        poolTsV.erase(poolTsV.begin());
        if (TickStatusView* view = taken.get()) {
            view->gameObject().SetActive(true);
            view->transform().SetParent(parent, false);
            return view;
        }
    }
    engine::SceneObject* made =
        gameObject().engine().System<engine::UITemplates>().Build(kIconTemplate, parent, {});
    TickStatusView* view = made ? made->GetComponent<TickStatusView>() : nullptr;
    if (made && !view) {
        engine::Log::Error(std::string("TickStatusPanel: template '") + kIconTemplate +
                           "' has no TickStatusView");
        engine::Destroy(made);
    }
    return view;
}

void TickStatusPanel::ToPool(TickStatusView& view) {
    // Without a Pool object the icon stays under its row, but is still switched off and listed as
    // a spare.
    if (engine::SceneObject* pool = Pool.get())
        view.transform().SetParent(&pool->transform(), false);
    if (engine::UISprite* fill = view.filling.get()) fill->SetFillAmount(1.0f);
    view.SetIcon({}, {});
    view.DrawStack(0);
    view.gameObject().SetActive(false);
    view.queueInactive = false;
    tsV.erase(
        std::remove_if(tsV.begin(), tsV.end(),
                       [&](const engine::Ref<TickStatusView>& r) { return r.get() == &view; }),
        tsV.end());
    poolTsV.push_back(&view);
}

void TickStatusPanel::PlaceDebuffRow() {
    engine::UIGrid* buffs = buffStack.get();
    engine::UIGrid* debuffs = debuffStack.get();
    if (!buffs || !debuffs) return;
    // The base hangs on the buff grid's height: with that grid at y 100 it lies at y 95, where the
    // debuffs stay while no buff is on show. Up to kIconsPerRow buffs push them down by one
    // kRowStep.
    const engine::Vector3 base(-200.0f, buffs->transform().localPosition().y - 5.0f, 0.0f);
    const int n = static_cast<int>(std::count_if(
        tsV.begin(), tsV.end(), [](const auto& r) { return r.get() && r.get()->buff(); }));
    const int rows = n == 0 ? 0 : (n <= kIconsPerRow ? 1 : n / kIconsPerRow);
    debuffs->transform().SetLocalPosition(base - engine::Vector3(0.0f, kRowStep, 0.0f) *
                                                     static_cast<float>(rows));
}

void TickStatusPanel::VisitFields(engine::FieldVisitor& v) {
    v("Pool", Pool);
    v("buffStack", buffStack);
    v("debuffStack", debuffStack);
}

ENGINE_COMPONENT(TickStatusView);
ENGINE_COMPONENT(TickStatusPanel);

}  // namespace tharnvale
