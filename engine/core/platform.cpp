/*
 * Gives static access to the screen, quality and application settings kept in the current engine's
 * PlatformState. Getters read a field and setters write it, some refusing or clamping bad values
 * first, so later reads see the corrected value. OpenURL passes its text through IsWebAddress
 * before recording it in the same state.
 */
#include "engine/core/platform.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// Looks the state up on every call, so no reference is held here that could go stale if the
// current engine changes.
PlatformState& P() {
    return Engine::Current().platform();
}
}  // namespace

int Screen::width() {
    return P().width;
}
int Screen::height() {
    return P().height;
}
int Screen::nativeWidth() {
    return P().nativeWidth;
}
int Screen::nativeHeight() {
    return P().nativeHeight;
}
bool Screen::fullScreen() {
    return P().fullScreen;
}
void Screen::SetResolution(int width, int height, bool fullScreen) {
    // Refuses before any write, so a bad size leaves width, height and fullScreen as they were.
    if (width <= 0 || height <= 0) {
        Log::Warning("Screen resolution refused: " + std::to_string(width) + "x" +
                     std::to_string(height));
        return;
    }
    P().width = width;
    P().height = height;
    P().fullScreen = fullScreen;
}
int Screen::sleepTimeout() {
    return P().sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    P().sleepTimeout = value;
}

int Quality::targetFrameRate() {
    return P().targetFrameRate;
}
void Quality::SetTargetFrameRate(int fps) {
    P().targetFrameRate = fps;
}
int Quality::skinWeights() {
    return P().skinWeights;
}
void Quality::SetSkinWeights(int bones) {
    // Keeps the count in 1 to 4: 0 is stored as 1, and 8 as 4.
    P().skinWeights = std::clamp(bones, 1, 4);
}
float Quality::lodBias() {
    return P().lodBias;
}
void Quality::SetLodBias(float bias) {
    P().lodBias = bias;
}
int Quality::masterTextureLimit() {
    return P().masterTextureLimit;
}
void Quality::SetMasterTextureLimit(int limit) {
    // Negative limits become 0; there is no upper bound.
    P().masterTextureLimit = std::max(0, limit);
}
int Quality::qualityLevel() {
    return P().qualityLevel;
}
void Quality::SetQualityLevel(int level) {
    P().qualityLevel = std::max(0, level);
}

ThreadPriority Application::backgroundLoadingPriority() {
    return P().backgroundLoadingPriority;
}
void Application::SetBackgroundLoadingPriority(ThreadPriority priority) {
    P().backgroundLoadingPriority = priority;
}

bool Application::IsWebAddress(std::string_view url) {
    auto startsWith = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    // The unsigned char cast below keeps bytes from 0x80 up, as in UTF-8 text, from turning
    // negative and counting as control characters.
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // Control characters and spaces never belong in an address we hand on.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

bool Application::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        Log::Warning("OpenURL refused a non-web address");
        return false;
    }
    Log::Info("OpenURL " + std::string(url));
    // Returning true means the address was accepted and recorded here; a refused one leaves the
    // list untouched.
    P().openedUrls.emplace_back(url);
    return true;
}

}  // namespace engine
