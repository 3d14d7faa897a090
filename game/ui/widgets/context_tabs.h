#pragma once
// Tab pages and their tab strip: button i of the strip shows tab i. The current tab's
// button is marked (white, unpressable); the page fades its widgets in when it becomes
// current and hides them at once when it stops being current; a page
// that is not current is switched off.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class ContextButtonsSwitcher;

class ContextTab : public engine::Component {
public:
    bool Active = false;
    engine::Ref<engine::UISprite> border;
    engine::Ref<ContextButtonsSwitcher> contextButtonsSwitcher;
    engine::Ref<engine::UIPanel> enablePanel;
    std::vector<engine::Ref<engine::UIWidget>> enableWidgets;
    engine::Ref<engine::UIWidget> thisWidget;

    virtual void Init();
    // Derived tabs do their own set-up and then call this.
    virtual void SetEnable(bool on);
    void Activate();
    void DeActivate();
    void SetWidgetsAlpha(float alpha);

    int hashCode() const { return hashCode_; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    int widgetCount_ = 0;
    int hashCode_ = 0;
    bool panelExist_ = false;
};

class ContextButtonsSwitcher : public engine::Component {
public:
    std::vector<engine::Ref<ContextTab>> contextTabs;
    std::vector<engine::Ref<SimpleTextButton>> simpleTextButtons;

    void Init();
    void ActivateTab(int index);
    void DisableAll();

    int lenght() const { return lenght_; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    int lenght_ = 0;
};

}  // namespace tharnvale
