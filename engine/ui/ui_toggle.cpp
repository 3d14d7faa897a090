/*
 * Holds an on/off state, shows it through the checkmark's alpha and tells listeners when it
 * changes. OnClick goes through Set, which also turns off the rest of the group. Loading writes
 * the value directly, without an event, and Awake then brings the checkmark in line.
 */
#include "engine/ui/ui_toggle.h"

#include "engine/core/component_registry.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace engine {

ENGINE_COMPONENT(UIToggle);

void UIToggle::VisitFields(FieldVisitor& v) {
    v("value", value_);
    v("group", group_);
    v("optionCanBeNone", optionCanBeNone);
    v("checkmark", checkmark_);
    v("onChange", onChangeNames_);
}

void UIToggle::VisitCallbackFields(const Visit& visit) {
    visit("onChange", onChangeNames_, SubscribeIgnoringArguments(onChange));
}

void UIToggle::OnClick() {
    if (value_ && group_ != 0 && !optionCanBeNone) return;
    Set(!value_);
}

void UIToggle::Set(bool value, bool notify) {
    // No change means no event and no group work.
    if (value == value_) return;
    value_ = value;
    ShowValue();
    if (value_ && group_ != 0) {
        const UIRoot* myRoot = GetComponentInParent<UIRoot>();
        const SceneObject* scope =
            myRoot ? &myRoot->gameObject() : &transform().root().gameObject();
        // Others go off before this toggle's own event: with A on, turning B on raises A's false,
        // then B's true. Their Set(false) skips this block, so it does not recurse back.
        for (UIToggle* other : scope->GetComponentsInChildren<UIToggle>(true))
            if (other != this && other->group_ == group_ && other->value_)
                other->Set(false, notify);
    }
    if (notify) onChange.Raise(value_);
}

void UIToggle::ShowValue() {
    if (UIWidget* mark = checkmark_.get()) mark->SetAlpha(value_ ? 1.0f : 0.0f);
}

}  // namespace engine
