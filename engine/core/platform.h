#pragma once
// Stand-ins for the device: the screen, the quality settings and the application. The
// headless back end only records what the game asks for, so tests can read it back.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ThreadPriority { Low, BelowNormal, Normal, High };

struct PlatformState {
    // Screen.
    int nativeWidth = 1920;
    int nativeHeight = 1080;
    int width = 1920;
    int height = 1080;
    bool fullScreen = true;
    int sleepTimeout = -2;  // -1 never sleep, -2 the system setting
    // Quality.
    int targetFrameRate = -1;
    int skinWeights = 4;
    float lodBias = 1.0f;
    int masterTextureLimit = 0;
    int qualityLevel = 0;
    // Application.
    ThreadPriority backgroundLoadingPriority = ThreadPriority::Normal;
    std::vector<std::string> openedUrls;  // every address the game asked to open
    bool isPlaying = true;
};

class Screen {
public:
    static int width();
    static int height();
    static int nativeWidth();
    static int nativeHeight();
    static bool fullScreen();
    static void SetResolution(int width, int height, bool fullScreen);
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Quality {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int skinWeights();
    static void SetSkinWeights(int bones);
    static float lodBias();
    static void SetLodBias(float bias);
    static int masterTextureLimit();
    static void SetMasterTextureLimit(int limit);
    static int qualityLevel();
    static void SetQualityLevel(int level);
};

class Application {
public:
    static ThreadPriority backgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(ThreadPriority priority);
    // Logged; handed to the desktop only for http and https addresses, never via a shell.
    static bool OpenURL(std::string_view url);
    static bool IsWebAddress(std::string_view url);
};

}  // namespace engine
