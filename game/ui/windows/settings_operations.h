#pragma once
// What the settings window asks of the application object: applying the whole settings
// record (frame rate, bone weights, level-of-detail bias, texture size, screen preset). The
// application sets the game's own at start-up; tests set a fake. Until it is set the window
// writes the record and applies nothing of it but what it sets on the engine itself.

namespace tharnvale {

class ISettingsApplication {
public:
    virtual ~ISettingsApplication() = default;
    virtual void ApplyApplicationSettings() = 0;

    static ISettingsApplication* Current() { return current_; }
    static void Set(ISettingsApplication* application) { current_ = application; }

private:
    static inline ISettingsApplication* current_ = nullptr;
};

}  // namespace tharnvale
