/*
 * Connects the sliders and buttons of the settings tabs to the player's local settings record.
 * Init hooks up the controls, SetEnable copies the current values into them, and a user's change
 * goes through the settings window, which writes the record and applies the value. The lock-on
 * choice is the exception and is written to the record here. Button groups are marked again after
 * each press from the stored or engine value, not from the button pressed, so the mark shows what
 * was really set.
 */
#include "game/ui/windows/settings_tabs.h"

#include <iterator>

#include "engine/core/component_registry.h"
#include "engine/core/platform.h"
#include "game/progression/player_entity.h"
#include "game/ui/windows/settings_window.h"

namespace tharnvale {

namespace {

// A live reference to the shared record, not a copy, so ChangeLock's write is visible to other
// readers at once.
PlayerData& Record() {
    return PlayerEntity::LocalConfig;
}

// Button i carries value[i] and calls `pressed` with it.
template <class Tab, class Values>
void Bind(std::vector<engine::Ref<SimpleTextButton>>& buttons, const Values& values, Tab* tab,
          void (Tab::*pressed)(int)) {
    // An empty reference is skipped but still uses up its index, so with button 1 missing,
    // frame-rate button 2 still carries 45.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (SimpleTextButton* b = buttons[i].get()) {
            b->SetCallbackValue(values(i));
            b->Pressed += engine::Bind(tab, pressed);
        }
}

// Marks the buttons whose value equals `chosen` (the others pressable); a value no button
// carries marks none.
void Mark(std::vector<engine::Ref<SimpleTextButton>>& buttons, int chosen) {
    for (auto& ref : buttons)
        if (SimpleTextButton* b = ref.get()) b->CantPress(b->callbackValue() == chosen);
}

}  // namespace

// With no settings window above the tab the reference stays empty, and the handlers that go
// through settings() must check for that.
void SettingsTab::Init() {
    settingsWindow = gameObject().GetComponentInParent<SettingsWindow>();
    ContextTab::Init();
}

// Sound.

void AudioSettings::Init() {
    SettingsTab::Init();
    // The position in this array is the type number that SettingsWindow::ChangeVolume switches on,
    // so the two orders must stay the same.
    const engine::Ref<engine::UISlider>* sliders[] = {&SFX, &Music, &Ambient, &Interface};
    for (int type = 0; type < 4; ++type)
        if (engine::UISlider* slider = sliders[type]->get())
            slider->onDragFinished += [this, type, s = *sliders[type]] {
                if (SettingsWindow* w = settings(); w && s) w->ChangeVolume(type, s->value());
            };
}

void AudioSettings::SetEnable(bool on) {
    if (on) {
        const PlayerData& record = Record();
        const std::pair<engine::UISlider*, float> shown[] = {
            {SFX.get(), record.sfxVolume},
            {Music.get(), record.musicVolume},
            {Ambient.get(), record.ambientVolume},
            {Interface.get(), record.interfaceVolume}};
        // The sliders are filled before the base class enables the tab, and a missing slider is
        // skipped.
        for (const auto& [slider, volume] : shown)
            if (slider) slider->Set(volume, false);
    }
    ContextTab::SetEnable(on);
}

void AudioSettings::VisitFields(engine::FieldVisitor& v) {
    ContextTab::VisitFields(v);
    v("SFX", SFX);
    v("Music", Music);
    v("Ambient", Ambient);
    v("Interface", Interface);
}

// Gameplay.

void GamePlaySettings::Init() {
    SettingsTab::Init();
    for (auto* slider : {XcameraRotationSpeedSlider.get(), YcameraRotationSpeedSlider.get()})
        if (slider)
            slider->onDragFinished +=
                engine::Bind(this, &GamePlaySettings::ChangeCameraRotationSpeed);
    Bind(
        lockTargetButtons, [](size_t i) { return static_cast<int>(i); }, this,
        &GamePlaySettings::ChangeLock);
    ShowLockable();
}

void GamePlaySettings::SetEnable(bool on) {
    if (on) {
        // The inverse of the sum in ChangeCameraRotationSpeed: a stored speed of 0.6 puts the
        // slider at 0.5.
        if (engine::UISlider* x = XcameraRotationSpeedSlider.get())
            x->Set(Record().XCameraRotationSpeed - kSpeedOffset, false);
        if (engine::UISlider* y = YcameraRotationSpeedSlider.get())
            y->Set(Record().YCameraRotationSpeed - kSpeedOffset, false);
        ShowLockable();
    }
    ContextTab::SetEnable(on);
}

void GamePlaySettings::ChangeCameraRotationSpeed() {
    SettingsWindow* window = settings();
    if (!window) return;
    // A missing slider passes the stored speed back, so writing both axes leaves its axis
    // unchanged. A slider at 0.4 gives a speed of 0.5.
    const auto speed = [](const engine::Ref<engine::UISlider>& s, float stored) {
        return s ? s->value() + kSpeedOffset : stored;
    };
    window->ChangeCameraRotationSpeed(
        speed(XcameraRotationSpeedSlider, Record().XCameraRotationSpeed),
        speed(YcameraRotationSpeedSlider, Record().YCameraRotationSpeed));
}

void GamePlaySettings::ChangeLock(int value) {
    // Button 0 turns the lock off and a higher value turns it on. The record reaches storage when
    // the settings window closes.
    Record().AutoLockCamera = value > 0;
    ShowLockable();
}

void GamePlaySettings::ShowLockable() {
    // The flag is turned back into 1 or 0 to match the index that each lock button carries.
    Mark(lockTargetButtons, Record().AutoLockCamera ? 1 : 0);
}

void GamePlaySettings::VisitFields(engine::FieldVisitor& v) {
    ContextTab::VisitFields(v);
    v("treshSaveMinimalValue", treshSaveMinimalValue);
    v("XcameraRotationSpeedSlider", XcameraRotationSpeedSlider);
    v("YcameraRotationSpeedSlider", YcameraRotationSpeedSlider);
    v("lockTargetButtons", lockTargetButtons);
}

// Quality.

void QualityLevelTab::Init() {
    const auto index = [](size_t i) { return static_cast<int>(i); };
    Bind(screenResolutionButtons, index, this, &QualityLevelTab::ChangeTextureSize);
    // A button past the end of the table gets -1 instead of an out-of-range read; the bone weight
    // buttons below follow the same rule.
    Bind(
        qualityFPSButtons,
        [](size_t i) { return i < std::size(kFrameRates) ? kFrameRates[i] : -1; }, this,
        &QualityLevelTab::ChangeFPSLevel);
    Bind(
        qualityAnimationButtons,
        [](size_t i) { return i < std::size(kBoneWeights) ? kBoneWeights[i] : -1; }, this,
        &QualityLevelTab::ChangeBlendWeightLevel);
    Bind(postEffectProfiles, index, this, &QualityLevelTab::ChangePostEffectEnable);
    SettingsTab::Init();
}

// The write comes before the marking, because the marks are read from the record. Without a window
// nothing is written and the old choice stays marked.
void QualityLevelTab::ChangeTextureSize(int step) {
    if (SettingsWindow* w = settings()) w->ChangeTextureSize(step);
    ShowResolutionScale();
}

void QualityLevelTab::ChangeFPSLevel(int fps) {
    if (SettingsWindow* w = settings()) w->ChangeFPSRate(fps);
    ShowEnableCurrentFPS();
}

void QualityLevelTab::ChangeBlendWeightLevel(int bones) {
    if (SettingsWindow* w = settings()) w->ChangeBlendWeight(bones);
    ShowEnableCurrentBlendWeight();
}

void QualityLevelTab::ChangePostEffectEnable(int value) {
    if (SettingsWindow* w = settings()) w->ChangePostEffect(value);
    ShowPostEffectVl();
}

void QualityLevelTab::ShowResolutionScale() {
    Mark(screenResolutionButtons, Record().Resolution);
}

void QualityLevelTab::ShowEnableCurrentFPS() {
    // Compares with the rate held by the engine, so if that is 50, which no button carries, the
    // whole group stays unmarked.
    Mark(qualityFPSButtons, engine::Quality::targetFrameRate());
}

void QualityLevelTab::ShowEnableCurrentBlendWeight() {
    Mark(qualityAnimationButtons, engine::Quality::skinWeights());
}

void QualityLevelTab::ShowPostEffectVl() {
    Mark(postEffectProfiles, Record().PostProccesing);
}

// Unlike the other tabs, this one refreshes its marks when it is switched off as well as on.
void QualityLevelTab::SetEnable(bool on) {
    ShowResolutionScale();
    ShowEnableCurrentFPS();
    ShowEnableCurrentBlendWeight();
    ShowPostEffectVl();
    ContextTab::SetEnable(on);
}

void QualityLevelTab::VisitFields(engine::FieldVisitor& v) {
    // The base class goes first so that its own fields are visited too. The strings are the names
    // the visitor receives, separate from the C++ member names.
    ContextTab::VisitFields(v);
    v("screenResolutionButtons", screenResolutionButtons);
    v("postEffectProfiles", postEffectProfiles);
    v("qualityAnimationButtons", qualityAnimationButtons);
    v("qualityFPSButtons", qualityFPSButtons);
}

ENGINE_COMPONENT(AudioSettings);
ENGINE_COMPONENT(GamePlaySettings);
ENGINE_COMPONENT(QualityLevelTab);
ENGINE_COMPONENT(InputTab);

}  // namespace tharnvale
