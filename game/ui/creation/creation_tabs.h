#pragma once
// The tabs of the creation screen. The class, appearance and customization tabs set the
// preview camera and the helmet when they are shown (body and helmet; body and helmet;
// face without helmet); the face tabs nested under customization change neither.
//
// Each tab finds its own parts among its children by name, the shared colour widget and
// saturation slider by their paths from the window's root; a missing part
// is one error naming the tab and the part, and the tab goes on without it. The buttons of
// its lists come from templates named by its fields and only ever grow in number.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_grid.h"
#include "engine/ui/ui_scroll_view.h"
#include "engine/ui/ui_slider.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/ui/creation/creation_widgets.h"
#include "game/ui/widgets/context_tabs.h"

namespace tharnvale {

class CharacterCreationWindow;

inline constexpr const char* kColorWidgetPath = "Tabs/CustomizationTab/ColorWidget";
inline constexpr const char* kSaturateSliderPath = "Tabs/CustomizationTab/SaturateSlider";

// What every tab of the screen shares: its window and the lookup of its parts.
class CreationTab : public ContextTab {
public:
    engine::Ref<CharacterCreationWindow> ccWindow;

    void Init() override;

protected:
    // The component C on the tab's descendant at `path`, or on the window root's when
    // `fromWindow`; logs once naming the tab and the part when there is none.
    template <class C>
    C* TabPart(std::string_view path, bool fromWindow = false) const;
    // A new object from template `name` under `parent`, with its component C; null (and
    // an error naming the tab) when the template makes none.
    template <class C>
    C* MakeFrom(const std::string& name, engine::Transform& parent) const;
    void LogMissing(std::string_view path) const;
};

class ClassTab final : public CreationTab {
public:
    std::string prefabClass = "CreationPresetButton";
    engine::Ref<engine::UIGrid> uIGrid;
    engine::Ref<engine::UIScrollView> uIScrollView;

    void Init() override;
    void SetEnable(bool on) override;
    const std::vector<engine::Ref<PresetButton>>& buttons() const { return buttons_; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ChangeClass(int index);
    std::vector<engine::Ref<PresetButton>> buttons_;
};

class CustomizationTab final : public CreationTab {
public:
    void SetEnable(bool on) override;
};

class AppearanceTab final : public CreationTab {
public:
    std::vector<engine::Ref<ColorButton>> colorButtons;
    std::vector<engine::Ref<SimpleTextButton>> genderButtons;
    std::string presetButton = "CreationPresetButton";
    std::vector<engine::Ref<PresetButton>> pressetButtons;
    engine::Ref<SkinColorGradient> skinColorGradient;
    engine::Ref<engine::UIGrid> uIGrid;
    engine::Ref<engine::UIScrollView> uIScrollView;

    // The skin-tone strip's picture, registered by the window from the data.
    static constexpr const char* kSkinTexture = "HumanSkinTexture";

    void Init() override;
    void SetEnable(bool on) override;
    void SelectedGender(int gender);
    void WrapperChanged();
    void UploadPressets();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void RegisterSkinTexture();
    void ChangeCharacterColor(float value);
    void ChangePresset(int index);
    void ColorButtonChosen(float value);
};

class BlendShapeTab : public CreationTab {
public:
    std::vector<int> blendShapesIDs;
    engine::Ref<engine::UIGrid> grid;
    int length = 0;
    std::vector<engine::Ref<BlendShapeSlider>> shapesSliders;
    std::string sliderPrefab = "CreationShapeSlider";
    engine::Ref<engine::UIScrollView> UIScrollView;

    void Init() override;
    void SetEnable(bool on) override;
    void ChangedCharacter() { UpdateShapes(); }
    void UpdateShapes();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void InitShapes();
    void ChangeBlendShape(int id, float weight);
};

// A face tab with a colour and its saturation. The colour widget and the saturation slider
// are shared: each showing binds them to this tab's colour, and they stay bound to the last
// tab shown.
class ColoredShapeTab : public BlendShapeTab {
public:
    engine::Ref<ColorRGBSlidersWidget> colorRGBSlidersWidget;
    engine::Ref<engine::UISlider> saturateSlider;
    engine::Vector3 saturateSliderPosition;

    void Init() override;
    void SetEnable(bool on) override;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual engine::Color ReadColor(const CharacterWrapperData& look) const = 0;
    virtual float WidgetHeight() const = 0;
    virtual void ColorForward(const engine::Color& color) = 0;
    virtual void SaturateForward(float alpha) = 0;

private:
    void ColorChanged(const engine::Color& color) { ColorForward(color); }
    void SaturateSliderChanged(float value) { SaturateForward(value); }
};

class EyeIrisShapeColoredTab final : public ColoredShapeTab {
public:
    float RGBWidgetYposition = -100.0f;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    engine::Color ReadColor(const CharacterWrapperData& look) const override {
        return look.EyeColor;
    }
    float WidgetHeight() const override { return RGBWidgetYposition; }
    void ColorForward(const engine::Color& color) override;
    void SaturateForward(float alpha) override;
};

class AreaAroundEyeShapeColoredTab final : public ColoredShapeTab {
public:
    float RGBWidgetYposition = -100.0f;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    engine::Color ReadColor(const CharacterWrapperData& look) const override {
        return look.EyeShadowColor;
    }
    float WidgetHeight() const override { return RGBWidgetYposition; }
    void ColorForward(const engine::Color& color) override;
    void SaturateForward(float alpha) override;
};

class LipShapeColoredTab final : public ColoredShapeTab {
protected:
    engine::Color ReadColor(const CharacterWrapperData& look) const override {
        return look.LipColor;
    }
    float WidgetHeight() const override { return 0.0f; }
    void ColorForward(const engine::Color& color) override;
    void SaturateForward(float alpha) override;
};

class HairTab final : public CreationTab {
public:
    engine::Ref<ColorRGBSlidersWidget> colorRGBSlidersWidget;
    engine::Ref<engine::UIGrid> grid;
    engine::Ref<engine::UIScrollView> HrScrollView;
    std::vector<engine::Ref<HairButton>> listHairButtons;
    std::string prefabButton = "CreationIconButton";

    void Init() override;
    void SetEnable(bool on) override;
    void UploadHairs(int gender);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ChangeHair(int id);
    void ChangeHairColor(const engine::Color& color);
};

class SpecialTab final : public CreationTab {
public:
    engine::Ref<ColorRGBSlidersWidget> colorRGBSlidersWidget;
    std::string EmptyIconName = "ScrollBG";
    bool firstLocked = false;
    engine::Ref<engine::UIGrid> grid;
    std::string prefabButton = "CreationSpecialButton";
    engine::Ref<engine::UIButton> RemoveCurrentSlot;
    engine::Ref<engine::SceneObject> selectedOutline;
    int selectedSlot = 1;
    std::vector<engine::Ref<SpecialObjectButton>> specialObjects;
    engine::Ref<engine::UIScrollView> SpecialScrollView;
    std::vector<engine::Ref<SimpleSpriteButton>> spriteSlots;
    bool crucnh = false;

    void Init() override;
    void SetEnable(bool on) override;
    void FirstSlot(int);
    void SecondSlot(int);
    void ClearCurrent();
    void ChangeSpecial(int id);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ChangeSelectedSlot(int slot, const engine::Color& color, int gender);
    void UploadSpecial(int gender);
    void SetSpriteSlots(int slot, int id, int gender);
    void FirstColorChanged(const engine::Color& color);
    void SecondColorChanged(const engine::Color& color);
};

}  // namespace tharnvale
