// The graphics settings of the settings record, applied by the application object.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/text/number_text.h"
#include "game/app/app_helper.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

std::optional<ScreenPresets> AppHelper::screenPresets_;
engine::RoutineHandle AppHelper::settingsRoutine_;

namespace {

// The settings record is stored on the device and may hold any number; only the four
// presets exist.
int PresetOfSettings() {
    const int stored = PlayerEntity::LocalConfig.Resolution;
    const int preset = ClampScreenPreset(stored);
    if (preset != stored)
        engine::Log::Warning("Stored screen preset " + engine::NumberText::FormatInt(stored) +
                             " is not one of 0..3; preset " +
                             engine::NumberText::FormatInt(preset) + " is used");
    return preset;
}

void SetScreenToPreset(const ScreenPresets& presets, int preset) {
    const auto index = static_cast<size_t>(preset);
    engine::Screen::SetResolution(presets.widths[index], presets.heights[index], true);
}

}  // namespace

void AppHelper::ApplyApplicationSettings() {
    if (!screenPresets_) {
        engine::Log::Error("Application settings applied before the start-up sequence; ignored");
        return;
    }
    const PlayerData& config = PlayerEntity::LocalConfig;
    const int preset = PresetOfSettings();
    engine::Quality::SetTargetFrameRate(config.CountMaxFps);
    engine::Quality::SetSkinWeights(config.BlendWeight);
    engine::Quality::SetLodBias(std::max(0.7f, static_cast<float>(config.PostProccesing)));
    // Every preset but the native one halves texture resolution.
    engine::Quality::SetMasterTextureLimit(preset < kScreenPresetCount - 1 ? 1 : 0);

    AppHelper& app = Singleton<AppHelper>::Current();
    if (settingsRoutine_) {
        if (settingsRoutine_.owner() == &app) app.StopRoutine(settingsRoutine_);
        SetScreenToPreset(*screenPresets_, preset);
    }
    settingsRoutine_ = app.StartRoutine(SettingsRoutine(preset));
}

void AppHelper::ChangeScreenResolution(int /*sz*/) {
    if (!screenPresets_) return;
    SetScreenToPreset(*screenPresets_, PresetOfSettings());
}

engine::Routine AppHelper::SettingsRoutine(int preset) {
    SetScreenToPreset(*screenPresets_, preset);
    // The screen settles over a few frames before the camera rebuilds its render target.
    for (int i = 0; i < 4; ++i) co_await engine::EndOfFrame();
    Singleton<CameraProccesor>::Current().ReApplyConfig();
    Singleton<InputWrapper>::Current().LoadConfig();
}

}  // namespace tharnvale
