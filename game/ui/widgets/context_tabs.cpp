/*
 * Switches between pages by a strip of buttons. A released button passes its index to ActivateTab,
 * which turns the strip's pages off and then one on; that page switches its object on and has the
 * window manager fade its widgets in. A page may hold a strip of its own, which goes to its tab 0
 * each time the page opens. Init must come first on both classes, since it sets the counts, the
 * button bindings and the fade key.
 */
#include "game/ui/widgets/context_tabs.h"

#include "engine/core/component_registry.h"
#include "game/ui/ui_singleton.h"

namespace tharnvale {

void ContextTab::Init() {
    widgetCount_ = static_cast<int>(enableWidgets.size());
    // The same key goes to AnimateAlfa and StopAnimationAlpha, which ties the stop to this page's
    // fade.
    if (UISingleton* ui = UISingleton::Current()) hashCode_ = ui->NewAnimationKey();
    panelExist_ = static_cast<bool>(enablePanel);
}

void ContextTab::SetEnable(bool on) {
    if (on)
        Activate();
    else
        DeActivate();
}

void ContextTab::Activate() {
    Active = true;
    // A page that is not current is off as well as transparent, so that nothing of it takes
    // a touch or counts as shown beside the current one.
    gameObject().SetActive(true);
    if (thisWidget) thisWidget->SetAlpha(1.0f);
    if (contextButtonsSwitcher) contextButtonsSwitcher->ActivateTab(0);
    if (UISingleton* ui = UISingleton::Current())
        ui->AnimateAlfa(
            [tab = engine::Ref<ContextTab>(this)](float a) {
                // The fade may outlast the page, so the captured Ref is tested at each step.
                if (tab) tab->SetWidgetsAlpha(a);
            },
            hashCode_);
}

void ContextTab::DeActivate() {
    Active = false;
    // Stopped before the alpha is zeroed, or a later fade step would raise it again.
    if (UISingleton* ui = UISingleton::Current()) ui->StopAnimationAlpha(hashCode_);
    if (contextButtonsSwitcher) contextButtonsSwitcher->DisableAll();
    SetWidgetsAlpha(0.0f);
    if (thisWidget) thisWidget->SetAlpha(0.0f);
    gameObject().SetActive(false);
}

void ContextTab::SetWidgetsAlpha(float alpha) {
    // The count dates from Init; the second test keeps a list shortened since then from being read
    // past its end.
    for (int i = 0; i < widgetCount_ && i < static_cast<int>(enableWidgets.size()); ++i)
        if (engine::UIWidget* w = enableWidgets[static_cast<size_t>(i)].get()) w->SetAlpha(alpha);
    if (border) border->SetAlpha(alpha);
    if (panelExist_ && enablePanel) enablePanel->SetAlpha(alpha);
}

void ContextTab::VisitFields(engine::FieldVisitor& v) {
    v("border", border);
    v("contextButtonsSwitcher", contextButtonsSwitcher);
    v("enablePanel", enablePanel);
    v("enableWidgets", enableWidgets);
    v("thisWidget", thisWidget);
}

void ContextButtonsSwitcher::Init() {
    lenght_ = static_cast<int>(simpleTextButtons.size());
    for (int i = 0; i < lenght_; ++i)
        if (SimpleTextButton* button = simpleTextButtons[static_cast<size_t>(i)].get()) {
            // Button i carries i, so releasing the third button calls ActivateTab(2).
            button->SetCallbackValue(i);
            button->Pressed += engine::Bind(this, &ContextButtonsSwitcher::ActivateTab);
        }
}

void ContextButtonsSwitcher::ActivateTab(int index) {
    // Everything goes off before the range check, so an index such as -1 leaves no page shown.
    DisableAll();
    if (index < 0 || index >= lenght_) return;
    if (SimpleTextButton* button = simpleTextButtons[static_cast<size_t>(index)].get())
        button->CantPress(true);
    // There may be fewer pages than buttons; a button without a page is still marked.
    if (static_cast<size_t>(index) < contextTabs.size())
        if (ContextTab* tab = contextTabs[static_cast<size_t>(index)].get()) tab->SetEnable(true);
}

void ContextButtonsSwitcher::DisableAll() {
    for (int i = 0; i < lenght_; ++i) {
        if (SimpleTextButton* button = simpleTextButtons[static_cast<size_t>(i)].get())
            button->CantPress(false);
        if (static_cast<size_t>(i) < contextTabs.size())
            if (ContextTab* tab = contextTabs[static_cast<size_t>(i)].get()) tab->SetEnable(false);
    }
}

void ContextButtonsSwitcher::VisitFields(engine::FieldVisitor& v) {
    v("contextTabs", contextTabs);
    v("simpleTextButtons", simpleTextButtons);
}

ENGINE_COMPONENT(ContextTab);
ENGINE_COMPONENT(ContextButtonsSwitcher);

}  // namespace tharnvale
