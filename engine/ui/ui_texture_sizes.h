#pragma once
// Pixel sizes of the pictures widgets show, by texture name ("SplashScreens/Intro"). The
// headless build never loads images, so the sizes come from assets/ui/textures.json:
//   { "textures": { "SplashScreens/Intro": [1920, 1080] } }
// read on first use, plus whatever code registers.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

struct TexturePixels {
    int width = 0;
    int height = 0;
};

class UITextureSizes : public EngineSystem {
public:
    explicit UITextureSizes(Engine& engine) : engine_(engine) {}

    void Register(std::string name, TexturePixels size);
    std::optional<TexturePixels> Find(std::string_view name);

private:
    void LoadFile();

    Engine& engine_;
    bool loaded_ = false;
    std::map<std::string, TexturePixels, std::less<>> sizes_;
};

}  // namespace engine
