#pragma once
// The creation screen: a preview character, a class, the appearance in a tree of tabs, a
// name, and registration. Every appearance edit goes to the preview's body through the
// forwarders below (what the tabs call); nothing is stored until registration.
//
// Opening: locker hidden, class 0 applied (even when it was applied before), tab 0 of each
// first switcher opened (the tabs' camera and helmet rules run), the close button shown
// only once the account's character count arrives above 0, then WrapperChanged.
//
// The name: surrounding blanks do not count; it needs more than 3 code points and passes
// the game's one name check (at most 24 code points, no control characters). A refusal
// opens the error pop-up and the name panel stays. A name that passes is stored with the
// character, with the locker over the screen until the lobby replaces it; a character the
// store refuses takes the locker away again and the error pop-up says why.
//
// Bad data never stops the screen: a class or preset index the data lacks is logged and
// nothing is applied; a part missing from the template is one error naming both.

#include <span>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_widget.h"
#include "game/ui/ui_window.h"
#include "game/ui/widgets/context_tabs.h"

namespace tharnvale {

class ICreationOperations;
struct CharacterWrapperData;

class CharacterCreationWindow final : public UIWindow {
public:
    static constexpr UIWindowEnum kWindowEnum = UIWindowEnum::CharacterCreationWindow;
    CharacterCreationWindow() { WindowEnum = kWindowEnum; }
    static std::span<const TemplateCallback<CharacterCreationWindow>> TemplateCallbacks();

    // Camera distances of the tabs: the whole body, and the face.
    static constexpr float kBodyDistance = 1.0f;
    static constexpr float kFaceDistance = 0.0f;
    static constexpr int kMinNameLength = 4;
    static constexpr const char* kShortName = "Please use more than 3 letters";

    engine::Event<> WrapperChanged;

    void InitWindow() override;
    UIWindow* Open() override;
    UIWindow* Close() override;

    // The flow.
    void ChangeClass(int index);
    void ChangeCharacterGender(int gender);
    void ChangePresset(int index);
    void ForceUpdate() { WrapperChanged.Raise(); }
    void ShowFirstTab();
    void ShowInsertName();
    void HideInsertName();
    void Registration();
    void ToLobby();

    // The appearance forwarders.
    void ChangeCharacterColor(float position);
    void ChangeHair(int hairId);
    void ChangeHairColor(const engine::Color& color);
    void ChangeFirstSpecial(int id);
    void ChangeSecondSpecial(int id);
    void ChangeFirstSpecialColor(const engine::Color& color);
    void ChangeSecondSpecialColor(const engine::Color& color);
    void ChangeEyeIrisColor(const engine::Color& color);
    void ChangeEyeIrisColorSaturate(float alpha);
    void ChangeEyeShadowColor(const engine::Color& color);
    void ChangeEyeShadowColorSaturate(float alpha);
    void ChangeLipColor(const engine::Color& color);
    void ChangeLipColorSaturate(float alpha);
    void ChangeBlendShape(int shapeId, float weight);

    // Helmet and camera for a tab that frames the body (true) or the face (false).
    void FrameBody(bool body);

    // The preview's gender; 0 while there is no preview.
    int PreviewGender() const;
    const CharacterWrapperData* PreviewLook() const;

    int lastSelectedClass() const { return lastSelectedClass_; }
    const std::vector<engine::Ref<ContextTab>>& contextTabs() const { return contextTabs_; }
    engine::SceneObject* locker() const { return locker_.get(); }

private:
    ICreationOperations& Ops() const;
    void Refused(const std::string& why);
    void ShowError(const std::string& text, const std::string& title);

    engine::Ref<engine::UIButton> closeButton_;
    std::vector<engine::Ref<ContextButtonsSwitcher>> contextSwitchers_;
    std::vector<engine::Ref<ContextTab>> contextTabs_;
    std::vector<engine::Ref<ContextButtonsSwitcher>> firstTabsFromTree_;
    int lastSelectedClass_ = -1;
    engine::Ref<engine::UIInput> nameInput_;
    engine::Ref<engine::UIWidget> panelInsertName_;
    engine::Ref<engine::SceneObject> locker_;
    // Counts openings, so that a character count asked by an earlier opening does not show
    // the close button in a later one.
    int opening_ = 0;
};

}  // namespace tharnvale
