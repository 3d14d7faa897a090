/*
 * Runs the tabs of the character creation window: class, appearance, face shapes, hair and head
 * objects. Each tab finds its parts and builds its buttons or sliders from templates in Init, and
 * the controls hand each choice to the window, which owns the preview. In the other direction the
 * tabs read the preview's record to set their controls, either when they are enabled or when the
 * window reports a changed record. The coloured tabs, the hair tab and the head-object tab share
 * one colour widget that belongs to the window, so each must claim it again when it is shown.
 */
#include "game/ui/creation/creation_tabs.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_templates.h"
#include "engine/ui/ui_texture_sizes.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"
#include "game/ui/creation/creation_operations.h"
#include "game/ui/windows/character_creation_window.h"

namespace tharnvale {

namespace {

// Null without a window, and callers also treat a null record as having no preview to show.
const CharacterWrapperData* Look(const CharacterCreationWindow* window) {
    return window ? window->PreviewLook() : nullptr;
}

// Template names of list buttons are fields, so that a template may name its own.
void VisitTabFields(ContextTab& tab, engine::FieldVisitor& v) {
    // The qualified name calls the base version directly. A virtual call would land back in the
    // tab's own VisitFields, which called this, and never end.
    tab.ContextTab::VisitFields(v);
}

}  // namespace

// Shared.

void CreationTab::Init() {
    // Found before anything else because TabPart searches from the window for shared parts; every
    // derived Init therefore calls this one first.
    ccWindow = GetComponentInParent<CharacterCreationWindow>();
    ContextTab::Init();
}

// Logs and goes on: a tab with a missing part keeps a null reference, which its other methods test
// before use.
void CreationTab::LogMissing(std::string_view path) const {
    engine::Log::Error(std::string(engine::ComponentRegistry::NameOf(*this)) + " '" +
                       gameObject().name() + "': no part '" + std::string(path) +
                       "' in the window's template");
}

// Searches below the tab, or below the window for parts that several tabs share. Without a window
// it falls back to the tab itself. A missing object and an object without the component both give
// null and one logged error.
template <class C>
C* CreationTab::TabPart(std::string_view path, bool fromWindow) const {
    const engine::Transform* from = &transform();
    if (fromWindow && ccWindow) from = &ccWindow->transform();
    engine::Transform* t = from->Find(path);
    C* c = t ? t->gameObject().GetComponent<C>() : nullptr;
    if (!c) LogMissing(path);
    return c;
}

template <class C>
C* CreationTab::MakeFrom(const std::string& name, engine::Transform& parent) const {
    engine::SceneObject* made =
        gameObject().engine().System<engine::UITemplates>().Build(name, &parent, {});
    C* c = made ? made->GetComponent<C>() : nullptr;
    if (!c) {
        // An object built without the wanted component is destroyed, so no stray one stays under
        // the parent.
        if (made) engine::Destroy(made);
        LogMissing("template " + name);
    }
    return c;
}

// Class tab.

void ClassTab::Init() {
    CreationTab::Init();
    uIScrollView = TabPart<engine::UIScrollView>("uIScrollView");
    uIGrid = TabPart<engine::UIGrid>("uIScrollView/uIGrid");
    const auto& balance = GameData::Current().CharacterBalance;
    // Without a grid the buttons are placed directly under the tab.
    engine::Transform& parent = uIGrid ? uIGrid->transform() : transform();
    if (balance)
        for (size_t i = 0; i < balance->ClassInfo.size(); ++i) {
            PresetButton* button = MakeFrom<PresetButton>(prefabClass, parent);
            // Every button comes from the same template, so after one failure the loop stops
            // instead of logging the same error for each class.
            if (!button) break;
            button->gameObject().SetName("Class" + std::to_string(i));
            button->Init(balance->ClassInfo[i].NameOfClass, uIScrollView.get());
            // The button reports the class's index in ClassInfo, which ChangeClass passes on to
            // the window as it is.
            button->SetCallbackValue(static_cast<int>(i));
            button->Pressed += engine::Bind(this, &ClassTab::ChangeClass);
            button->SetEnable(true);
            buttons_.emplace_back(button);
        }
    // Laid out once, after the last button exists.
    if (uIGrid) uIGrid->Reposition();
    if (uIScrollView) uIScrollView->ResetPosition();
}

void ClassTab::ChangeClass(int index) {
    if (ccWindow) ccWindow->ChangeClass(index);
}

void ClassTab::SetEnable(bool on) {
    // Only enabling sets the framing. Disabling leaves it alone, so a tab that closes cannot undo
    // the framing of the one that opens.
    if (on && ccWindow) ccWindow->FrameBody(true);
    ContextTab::SetEnable(on);
}

void ClassTab::VisitFields(engine::FieldVisitor& v) {
    VisitTabFields(*this, v);
    v("prefabClass", prefabClass);
}

void CustomizationTab::SetEnable(bool on) {
    // The opposite framing to the class and appearance tabs.
    if (on && ccWindow) ccWindow->FrameBody(false);
    ContextTab::SetEnable(on);
}

// Appearance tab.

void AppearanceTab::Init() {
    CreationTab::Init();
    uIScrollView = TabPart<engine::UIScrollView>("uIScrollView");
    uIGrid = TabPart<engine::UIGrid>("uIScrollView/uIGrid");
    skinColorGradient = TabPart<SkinColorGradient>("skinColorGradient");
    if (engine::Transform* colors = transform().Find("colorButtons")) {
        // Children without a ColorButton are passed over, so the template may hold other objects
        // here.
        for (size_t i = 0; i < colors->childCount(); ++i)
            if (auto* b = colors->GetChild(i).gameObject().GetComponent<ColorButton>())
                colorButtons.emplace_back(b);
    } else {
        LogMissing("colorButtons");
    }
    // A missing button is still stored, as null, so that the position in the list stays equal to
    // the gender it stands for.
    for (const char* path : {"genderButtons/0", "genderButtons/1"})
        genderButtons.emplace_back(TabPart<SimpleTextButton>(path));

    for (const auto& b : colorButtons)
        if (b) b->selectedColor = engine::Bind(this, &AppearanceTab::ColorButtonChosen);
    for (size_t g = 0; g < genderButtons.size(); ++g)
        if (SimpleTextButton* b = genderButtons[g].get()) {
            b->SetCallbackValue(static_cast<int>(g));
            b->Pressed += engine::Bind(this, &AppearanceTab::SelectedGender);
        }
    if (ccWindow) ccWindow->WrapperChanged += engine::Bind(this, &AppearanceTab::WrapperChanged);
    if (SkinColorGradient* gradient = skinColorGradient.get()) {
        // The order matters: the gradient looks its picture up by name, so the pixels are
        // registered under kSkinTexture before SetTexture asks for it.
        gradient->Init(engine::Bind(this, &AppearanceTab::ChangeCharacterColor));
        RegisterSkinTexture();
        gradient->SetTexture(kSkinTexture);
    }
}

// The strip is data, not a file: the gradient shows its pixels under a name of its own.
void AppearanceTab::RegisterSkinTexture() {
    const auto& view = GameData::Current().CharacterViewData;
    if (!view) return;
    const SkinToneTexture& strip = view->HumanSkinTexture;
    std::vector<unsigned char> rgba;
    rgba.reserve(strip.pixels().size() * 4);
    // Clamps first, since converting an out-of-range float to a byte is undefined, then rounds to
    // nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    auto byte = [](float channel) {
        return static_cast<unsigned char>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (const engine::Color& c : strip.pixels()) {
        rgba.push_back(byte(c.r));
        rgba.push_back(byte(c.g));
        rgba.push_back(byte(c.b));
        rgba.push_back(byte(c.a));
    }
    gameObject().engine().System<engine::UITextureSizes>().RegisterPicture(
        kSkinTexture, strip.width(), strip.height(), std::move(rgba));
}

void AppearanceTab::ColorButtonChosen(float value) {
    // The colour goes to the window and the slider then follows, so that button and gradient show
    // the same value.
    ChangeCharacterColor(value);
    if (SkinColorGradient* gradient = skinColorGradient.get()) gradient->SetSliderValue(value);
}

void AppearanceTab::ChangeCharacterColor(float value) {
    if (ccWindow) ccWindow->ChangeCharacterColor(value);
}

void AppearanceTab::SetEnable(bool on) {
    if (on && ccWindow) ccWindow->FrameBody(true);
    ContextTab::SetEnable(on);
}

void AppearanceTab::WrapperChanged() {
    // Brings slider, gender buttons and presets into line with the record the preview now holds.
    const CharacterWrapperData* look = Look(ccWindow.get());
    if (!look) return;
    if (SkinColorGradient* gradient = skinColorGradient.get())
        gradient->SetSliderValue(look->SkinColor);
    SelectedGender(look->Gender);
    UploadPressets();
}

void AppearanceTab::SelectedGender(int gender) {
    if (!ccWindow) return;
    // Serves both a pressed button and WrapperChanged. The comparison keeps a mere refresh from
    // asking the window for another gender change, which could report a changed record and come
    // back here.
    if (gender != ccWindow->PreviewGender()) ccWindow->ChangeCharacterGender(gender);
    // The current gender's button is locked and the other one released.
    for (size_t g = 0; g < genderButtons.size(); ++g)
        if (SimpleTextButton* b = genderButtons[g].get())
            b->CantPress(static_cast<int>(g) == gender);
}

void AppearanceTab::ChangePresset(int index) {
    if (ccWindow) ccWindow->ChangePresset(index);
}

void AppearanceTab::UploadPressets() {
    const auto& view = GameData::Current().CharacterViewData;
    if (!view || !ccWindow) return;
    // Gender 0 takes the male presets, any other value the female ones.
    const auto& presets =
        ccWindow->PreviewGender() != 0 ? view->FemaleCharacterPresets : view->MaleCharacterPresets;
    // The buttons are a pool that grows but does not shrink. After five presets for one gender and
    // three for the other, the last two buttons must stay off.
    for (const auto& b : pressetButtons)
        if (b) b->SetEnable(false);
    engine::Transform& parent = uIGrid ? uIGrid->transform() : transform();
    while (pressetButtons.size() < presets.size()) {
        PresetButton* made = MakeFrom<PresetButton>(presetButton, parent);
        if (!made) break;
        made->gameObject().SetName("Preset" + std::to_string(pressetButtons.size()));
        // Bound only when the button is made; a reused button keeps this handler and gets just a
        // new name and index below.
        made->Pressed += engine::Bind(this, &AppearanceTab::ChangePresset);
        pressetButtons.emplace_back(made);
    }
    // Both limits are needed: the pool may be longer than the list, or shorter when a template
    // could not be built.
    for (size_t i = 0; i < presets.size() && i < pressetButtons.size(); ++i)
        if (PresetButton* b = pressetButtons[i].get()) {
            b->Init(presets[i].Name, uIScrollView.get());
            b->SetCallbackValue(static_cast<int>(i));
            b->SetEnable(true);
        }
    if (uIGrid) uIGrid->Reposition();
}

void AppearanceTab::VisitFields(engine::FieldVisitor& v) {
    VisitTabFields(*this, v);
    v("presetButton", presetButton);
}

// Face shapes.

void BlendShapeTab::Init() {
    CreationTab::Init();
    UIScrollView = TabPart<engine::UIScrollView>("UIScrollView");
    grid = TabPart<engine::UIGrid>("UIScrollView/grid");
    // Subscribed before the sliders exist; InitShapes fills the list that later updates walk
    // through.
    if (ccWindow) ccWindow->WrapperChanged += engine::Bind(this, &BlendShapeTab::ChangedCharacter);
    InitShapes();
}

void BlendShapeTab::InitShapes() {
    length = static_cast<int>(blendShapesIDs.size());
    const auto shapes = CharacterStaticInfo::Default_Shapes;
    if (shapes.empty()) {
        // No view data is loaded (a bare test or tool): no shapes to offer or to miss.
        engine::Log::Warning(std::string(engine::ComponentRegistry::NameOf(*this)) + " '" +
                             gameObject().name() + "': no face shapes are loaded");
        return;
    }
    engine::Transform& parent = grid ? grid->transform() : transform();
    for (int id : blendShapesIDs) {
        // The sign is tested before the cast, which would turn -1 into a huge index. With 40
        // shapes the valid ids are 0 to 39. A bad id costs only its own slider, and the loop goes
        // on.
        if (id < 0 || static_cast<size_t>(id) >= shapes.size()) {
            engine::Log::Error(std::string(engine::ComponentRegistry::NameOf(*this)) + " '" +
                               gameObject().name() + "': face shape " + std::to_string(id) +
                               " is not among the " + std::to_string(shapes.size()) +
                               " shapes; no slider for it");
            continue;
        }
        BlendShapeSlider* slider = MakeFrom<BlendShapeSlider>(sliderPrefab, parent);
        if (!slider) break;
        slider->gameObject().SetName("Shape" + std::to_string(id));
        // The slider is given the shape's id, not its place in the list: with ids {3, 7} the
        // second slider changes shape 7.
        slider->Init(id, shapes[static_cast<size_t>(id)].name, UIScrollView.get());
        slider->OnChange = engine::Bind(this, &BlendShapeTab::ChangeBlendShape);
        shapesSliders.emplace_back(slider);
    }
    if (grid) grid->Reposition();
    if (UIScrollView) UIScrollView->ResetPosition();
}

void BlendShapeTab::ChangeBlendShape(int id, float weight) {
    if (ccWindow) ccWindow->ChangeBlendShape(id, weight);
}

// Copies the weights of the current record into the sliders. It does nothing while there is no
// preview.
void BlendShapeTab::UpdateShapes() {
    const CharacterWrapperData* look = Look(ccWindow.get());
    if (!look) return;
    for (const auto& ref : shapesSliders) {
        BlendShapeSlider* slider = ref.get();
        if (!slider) continue;
        const size_t id = static_cast<size_t>(slider->index);
        const bool held = id < look->BlendShapes.size();
        // A shape the record holds no weight for gets no slider while that record is shown.
        slider->gameObject().SetActive(held);
        if (!held) {
            engine::Log::Error(std::string(engine::ComponentRegistry::NameOf(*this)) + " '" +
                               gameObject().name() +
                               "': the preview has no weight for face shape " + std::to_string(id) +
                               "; no slider for it");
            continue;
        }
        // Records hold weights in hundredths of the slider's scale, so a weight of 50 puts the
        // slider at 0.5.
        slider->Set(look->BlendShapes[id] / 100.0f, false);
    }
}

void BlendShapeTab::SetEnable(bool on) {
    if (on) {
        // UpdateShapes shows and hides sliders without laying out the grid, so the layout is
        // redone whenever the tab opens, with the list back at its start.
        if (grid) grid->Reposition();
        if (UIScrollView) UIScrollView->ResetPosition();
    }
    ContextTab::SetEnable(on);
}

void BlendShapeTab::VisitFields(engine::FieldVisitor& v) {
    VisitTabFields(*this, v);
    v("blendShapesIDs", blendShapesIDs);
    v("sliderPrefab", sliderPrefab);
}

void ColoredShapeTab::Init() {
    BlendShapeTab::Init();
    // Both parts are looked up from the window, so the eye, eye shadow and lip tabs all hold the
    // same widget and slider.
    colorRGBSlidersWidget = TabPart<ColorRGBSlidersWidget>(kColorWidgetPath, true);
    saturateSlider = TabPart<engine::UISlider>(kSaturateSliderPath, true);
}

void ColoredShapeTab::SetEnable(bool on) {
    const CharacterWrapperData* look = Look(ccWindow.get());
    if (on && look) {
        // The starting colour comes from the derived tab's own part of the record; its alpha
        // doubles as the saturation.
        const engine::Color color = ReadColor(*look);
        if (ColorRGBSlidersWidget* widget = colorRGBSlidersWidget.get()) {
            widget->MoveYPosition(WidgetHeight());
            widget->Init(engine::Bind(this, &ColoredShapeTab::ColorChanged), color);
        }
        if (engine::UISlider* slider = saturateSlider.get()) {
            // The slider is shared, so the handler of the tab shown before must go first, or
            // moving it would change that tab's colour too. The new handler is added only after
            // the value is set, so that setting it cannot be taken for a user's change.
            slider->onChange.Clear();
            slider->Set(color.a, false);
            slider->onChange += engine::Bind(this, &ColoredShapeTab::SaturateSliderChanged);
            slider->transform().SetLocalPosition(saturateSliderPosition);
        }
    }
    // Called even without a preview and when switching off, so the tab itself always follows `on`.
    BlendShapeTab::SetEnable(on);
}

void ColoredShapeTab::VisitFields(engine::FieldVisitor& v) {
    BlendShapeTab::VisitFields(v);
    v("saturateSliderPosition", saturateSliderPosition);
}

void EyeIrisShapeColoredTab::VisitFields(engine::FieldVisitor& v) {
    ColoredShapeTab::VisitFields(v);
    v("RGBWidgetYposition", RGBWidgetYposition);
}
// Colour and saturation are sent apart: setting a colour on the preview keeps its stored alpha, so
// the alpha needs a call of its own.
void EyeIrisShapeColoredTab::ColorForward(const engine::Color& c) {
    if (ccWindow) ccWindow->ChangeEyeIrisColor(c);
}
void EyeIrisShapeColoredTab::SaturateForward(float a) {
    if (ccWindow) ccWindow->ChangeEyeIrisColorSaturate(a);
}

void AreaAroundEyeShapeColoredTab::VisitFields(engine::FieldVisitor& v) {
    ColoredShapeTab::VisitFields(v);
    v("RGBWidgetYposition", RGBWidgetYposition);
}
// This tab's colour is the eye shadow, kept apart in the record from the iris colour.
void AreaAroundEyeShapeColoredTab::ColorForward(const engine::Color& c) {
    if (ccWindow) ccWindow->ChangeEyeShadowColor(c);
}
void AreaAroundEyeShapeColoredTab::SaturateForward(float a) {
    if (ccWindow) ccWindow->ChangeEyeShadowColorSaturate(a);
}

void LipShapeColoredTab::ColorForward(const engine::Color& c) {
    if (ccWindow) ccWindow->ChangeLipColor(c);
}
// The value is the alpha of the lip colour alone; red, green and blue stay with ColorForward.
void LipShapeColoredTab::SaturateForward(float a) {
    if (ccWindow) ccWindow->ChangeLipColorSaturate(a);
}

// Hair.

void HairTab::Init() {
    CreationTab::Init();
    HrScrollView = TabPart<engine::UIScrollView>("HrScrollView");
    grid = TabPart<engine::UIGrid>("HrScrollView/grid");
    // The window's shared colour widget, claimed again each time the tab is enabled.
    colorRGBSlidersWidget = TabPart<ColorRGBSlidersWidget>(kColorWidgetPath, true);
}

void HairTab::SetEnable(bool on) {
    const CharacterWrapperData* look = Look(ccWindow.get());
    if (on && look) {
        // Uploaded at each opening, because the styles on offer depend on a gender that may have
        // changed since.
        UploadHairs(look->Gender);
        if (ColorRGBSlidersWidget* widget = colorRGBSlidersWidget.get()) {
            widget->MoveYPosition(0.0f);
            // Replaces the colour handler another tab may have left in the shared widget, starting
            // from the preview's present hair colour.
            widget->Init(engine::Bind(this, &HairTab::ChangeHairColor), look->HrColor);
        }
    }
    ContextTab::SetEnable(on);
}

void HairTab::UploadHairs(int gender) {
    // All buttons are switched off first, so that those beyond the new list stay off: with 12
    // buttons and 9 styles, the last three do.
    for (const auto& b : listHairButtons)
        if (b) b->Disable();
    const std::vector<MetaHair> hairs = ICreationOperations::Current().Hairs(gender);
    engine::Transform& parent = grid ? grid->transform() : transform();
    while (listHairButtons.size() < hairs.size()) {
        HairButton* made = MakeFrom<HairButton>(prefabButton, parent);
        if (!made) break;
        made->gameObject().SetName("Hair" + std::to_string(listHairButtons.size()));
        // A drag that begins on a button has to reach the list, so the button is told which view
        // to scroll.
        if (made->scrollDragView) made->scrollDragView->SetScrollView(HrScrollView.get());
        listHairButtons.emplace_back(made);
    }
    for (size_t i = 0; i < hairs.size() && i < listHairButtons.size(); ++i)
        if (HairButton* b = listHairButtons[i].get()) {
            // The value is the style's ID rather than its index, as the storage order need not
            // match the ids.
            b->SetCallbackValue(hairs[i].ID);
            b->Upload(hairs[i].Atlas, hairs[i].IconName);
            b->Pressed += engine::Bind(this, &HairTab::ChangeHair);
        }
    if (grid) grid->Reposition();
    if (HrScrollView) HrScrollView->ResetPosition();
}

void HairTab::ChangeHair(int id) {
    if (ccWindow) ccWindow->ChangeHair(id);
}

void HairTab::ChangeHairColor(const engine::Color& c) {
    if (ccWindow) ccWindow->ChangeHairColor(c);
}

void HairTab::VisitFields(engine::FieldVisitor& v) {
    VisitTabFields(*this, v);
    v("prefabButton", prefabButton);
}

// Head objects.

void SpecialTab::Init() {
    CreationTab::Init();
    SpecialScrollView = TabPart<engine::UIScrollView>("SpecialScrollView");
    grid = TabPart<engine::UIGrid>("SpecialScrollView/grid");
    colorRGBSlidersWidget = TabPart<ColorRGBSlidersWidget>(kColorWidgetPath, true);
    RemoveCurrentSlot = TabPart<engine::UIButton>("RemoveCurrentSlot");
    // An object is wanted here, not a component, so TabPart does not fit and a missing one is
    // logged by hand.
    if (engine::Transform* outline = transform().Find("selectedOutline"))
        selectedOutline = &outline->gameObject();
    else
        LogMissing("selectedOutline");
    // Adds exactly two entries, null when missing, which is why the indices 0 and 1 are valid
    // everywhere below.
    for (const char* path : {"spriteSlots/0", "spriteSlots/1"})
        spriteSlots.emplace_back(TabPart<SimpleSpriteButton>(path));
    if (SimpleSpriteButton* first = spriteSlots[0].get())
        first->Pressed += engine::Bind(this, &SpecialTab::FirstSlot);
    if (SimpleSpriteButton* second = spriteSlots[1].get())
        second->Pressed += engine::Bind(this, &SpecialTab::SecondSlot);
    if (engine::UIButton* remove = RemoveCurrentSlot.get())
        remove->onClick += engine::Bind(this, &SpecialTab::ClearCurrent);
}

void SpecialTab::SetEnable(bool on) {
    const CharacterWrapperData* look = Look(ccWindow.get());
    if (on && look) {
        const int gender = look->Gender;
        // Cleared here and set at the end of ChangeSelectedSlot, so it tells below whether that
        // call ran through or returned early.
        crucnh = false;
        selectedSlot = 1;
        ChangeSelectedSlot(1, look->SecondSpecialColor, gender);
        // Set after the selection on purpose: a lock already in place would make
        // ChangeSelectedSlot return before it filled the list for gender 1.
        firstLocked = gender == 1;
        SetSpriteSlots(0, look->FirstSpecial_ID, gender);
        SetSpriteSlots(1, look->SecondSpecial_ID, gender);
        if (ColorRGBSlidersWidget* widget = colorRGBSlidersWidget.get()) {
            widget->MoveYPosition(0.0f);
            // When the tab is opened again for gender 1 the lock still holds and the call above
            // returned early. The shared widget may meanwhile belong to another tab, so it is
            // claimed here instead.
            if (!crucnh)
                widget->Init(engine::Bind(this, &SpecialTab::SecondColorChanged),
                             look->SecondSpecialColor);
        }
    }
    ContextTab::SetEnable(on);
}

void SpecialTab::ChangeSelectedSlot(int slot, const engine::Color& color, int gender) {
    // For gender 1 the selection stays on the second slot once the lock is set, and pressing
    // either slot button changes nothing.
    if (gender == 1 && firstLocked) return;
    // Must come before UploadSpecial, which reads selectedSlot to choose the objects.
    selectedSlot = slot;
    UploadSpecial(gender);
    if (engine::SceneObject* outline = selectedOutline.get())
        if (SimpleSpriteButton* button = spriteSlots[static_cast<size_t>(slot)].get())
            outline->transform().SetLocalPosition(button->transform().localPosition());
    // The handler is swapped together with the slot, so the sliders colour the object that is
    // outlined.
    if (ColorRGBSlidersWidget* widget = colorRGBSlidersWidget.get())
        widget->Init(slot == 1 ? engine::Bind(this, &SpecialTab::SecondColorChanged)
                               : engine::Bind(this, &SpecialTab::FirstColorChanged),
                     color);
    crucnh = true;
}

void SpecialTab::FirstSlot(int) {
    // The colour is read at the press, so the widget starts from what the preview wears now.
    if (const CharacterWrapperData* look = Look(ccWindow.get()))
        ChangeSelectedSlot(0, look->FirstSpecialColor, look->Gender);
}

void SpecialTab::SecondSlot(int) {
    if (const CharacterWrapperData* look = Look(ccWindow.get()))
        ChangeSelectedSlot(1, look->SecondSpecialColor, look->Gender);
}

void SpecialTab::ClearCurrent() {
    // -1 is the id of an empty slot.
    ChangeSpecial(-1);
}

void SpecialTab::UploadSpecial(int gender) {
    // The same pool as for hair: switch all off, add what is lacking, then fill as many as the
    // list needs.
    for (const auto& b : specialObjects)
        if (b) b->Disable();
    const std::vector<MetaSpecialObject> objects =
        ICreationOperations::Current().SpecialObjects(selectedSlot, gender);
    engine::Transform& parent = grid ? grid->transform() : transform();
    while (specialObjects.size() < objects.size()) {
        SpecialObjectButton* made = MakeFrom<SpecialObjectButton>(prefabButton, parent);
        if (!made) break;
        made->gameObject().SetName("Object" + std::to_string(specialObjects.size()));
        if (made->scrollDragView) made->scrollDragView->SetScrollView(SpecialScrollView.get());
        specialObjects.emplace_back(made);
    }
    for (size_t i = 0; i < objects.size() && i < specialObjects.size(); ++i)
        if (SpecialObjectButton* b = specialObjects[i].get()) {
            b->SetCallbackValue(objects[i].ID);
            b->Upload(objects[i].Atlas, objects[i].IconName);
            // The icon name is captured by value because `objects` is gone by the time of a press.
            // The slot is read at the press, so the icon goes to the slot selected then.
            b->Pressed += [this, icon = objects[i].IconName](int id) {
                if (SimpleSpriteButton* slot = spriteSlots[selectedSlot == 0 ? 0 : 1].get())
                    slot->SetSprite(icon);
                ChangeSpecial(id);
            };
        }
    if (grid) grid->Reposition();
    if (SpecialScrollView) SpecialScrollView->ResetPosition();
}

void SpecialTab::ChangeSpecial(int id) {
    if (!ccWindow) return;
    if (selectedSlot != 0)
        ccWindow->ChangeSecondSpecial(id);
    else
        ccWindow->ChangeFirstSpecial(id);
    // Only removal sets the icon here; for a chosen object the button's handler has already done
    // so.
    if (id == -1)
        if (SimpleSpriteButton* slot = spriteSlots[selectedSlot == 0 ? 0 : 1].get())
            slot->SetSprite(EmptyIconName);
}

void SpecialTab::SetSpriteSlots(int slot, int id, int gender) {
    SimpleSpriteButton* button = spriteSlots[static_cast<size_t>(slot)].get();
    if (!button) return;
    // Starting from the empty icon covers both id -1 and an id that is not on offer for this slot
    // and gender.
    std::string icon = EmptyIconName;
    if (id != -1)
        for (const MetaSpecialObject& o :
             ICreationOperations::Current().SpecialObjects(slot, gender))
            if (o.ID == id) {
                icon = o.IconName;
                break;
            }
    button->SetSprite(icon);
}

void SpecialTab::FirstColorChanged(const engine::Color& c) {
    // Each slot has its own colour in the record, hence a handler for each rather than a test of
    // selectedSlot.
    if (ccWindow) ccWindow->ChangeFirstSpecialColor(c);
}

void SpecialTab::SecondColorChanged(const engine::Color& c) {
    if (ccWindow) ccWindow->ChangeSecondSpecialColor(c);
}

void SpecialTab::VisitFields(engine::FieldVisitor& v) {
    VisitTabFields(*this, v);
    // The icon for an empty slot is a field, so a template can name its own.
    v("EmptyIconName", EmptyIconName);
    v("prefabButton", prefabButton);
}

// CreationTab and ColoredShapeTab are not registered: they are shared bases, and the tabs built on
// them are listed instead.
ENGINE_COMPONENT(ClassTab);
ENGINE_COMPONENT(CustomizationTab);
ENGINE_COMPONENT(AppearanceTab);
ENGINE_COMPONENT(BlendShapeTab);
ENGINE_COMPONENT(EyeIrisShapeColoredTab);
ENGINE_COMPONENT(AreaAroundEyeShapeColoredTab);
ENGINE_COMPONENT(LipShapeColoredTab);
ENGINE_COMPONENT(HairTab);
ENGINE_COMPONENT(SpecialTab);

}  // namespace tharnvale
