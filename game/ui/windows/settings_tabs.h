#pragma once
// The settings window's tabs. Each finds the live settings window above it in Init and
// writes through it; each shows the record's current values whenever it becomes current.
//
// AudioSettings: four volume sliders; letting go of one writes its volume.
// GamePlaySettings: the two camera speed sliders (the speed is the slider's value + 0.1, so
// 0.1 to 1.1; letting go of either writes both) and the two lock-on buttons (0 off, 1 on; the
// chosen one is marked).
// QualityLevelTab: screen-size steps, frame rates 20/30/45/60, bone weights 1/2/4 and
// post-processing levels; the chosen button of each group is marked. Frame rate and bone
// weights are read back from the engine, the other two from the record; a value no button
// offers marks none.
// InputTab: nothing of its own.

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_slider.h"
#include "game/ui/widgets/context_tabs.h"
#include "game/ui/widgets/simple_text_button.h"

namespace tharnvale {

class SettingsWindow;

class SettingsTab : public ContextTab {
protected:
    void Init() override;
    SettingsWindow* settings() const { return settingsWindow.get(); }
    engine::Ref<SettingsWindow> settingsWindow;
};

class AudioSettings final : public SettingsTab {
public:
    engine::Ref<engine::UISlider> SFX, Music, Ambient, Interface;

    void Init() override;
    void SetEnable(bool on) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class GamePlaySettings final : public SettingsTab {
public:
    static constexpr float kSpeedOffset = 0.1f;
    float treshSaveMinimalValue = 0.1f;
    engine::Ref<engine::UISlider> XcameraRotationSpeedSlider, YcameraRotationSpeedSlider;
    std::vector<engine::Ref<SimpleTextButton>> lockTargetButtons;

    void Init() override;
    void SetEnable(bool on) override;
    void ChangeCameraRotationSpeed();
    void ChangeLock(int value);
    void ShowLockable();
    void VisitFields(engine::FieldVisitor& v) override;
};

class QualityLevelTab final : public SettingsTab {
public:
    static constexpr int kFrameRates[] = {20, 30, 45, 60};
    static constexpr int kBoneWeights[] = {1, 2, 4};

    std::vector<engine::Ref<SimpleTextButton>> screenResolutionButtons;
    std::vector<engine::Ref<SimpleTextButton>> postEffectProfiles;
    std::vector<engine::Ref<SimpleTextButton>> qualityAnimationButtons;
    std::vector<engine::Ref<SimpleTextButton>> qualityFPSButtons;

    void Init() override;
    void SetEnable(bool on) override;
    void ShowResolutionScale();
    void ShowEnableCurrentFPS();
    void ShowEnableCurrentBlendWeight();
    void ShowPostEffectVl();
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void ChangeTextureSize(int step);
    void ChangeFPSLevel(int fps);
    void ChangeBlendWeightLevel(int bones);
    void ChangePostEffectEnable(int value);
};

class InputTab final : public SettingsTab {};

}  // namespace tharnvale
