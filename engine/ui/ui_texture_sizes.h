#pragma once
// Pixel sizes of the pictures widgets show, by texture name ("SplashScreens/Intro"). The
// headless build never loads images, so the sizes come from assets/ui/textures.json:
//   { "textures": { "SplashScreens/Intro": [1920, 1080] } }
// read on first use, plus whatever code registers. Code may also register a picture by its
// pixels (a strip the game builds from its data rather than a file); a named picture is drawn
// from those pixels instead of a file, and registering it again replaces them.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

struct TexturePixels {
    int width = 0;
    int height = 0;
};

// RGBA, 8 bits a channel, row 0 at the bottom; `revision` grows with every registration, so
// a renderer knows when to upload the pixels again.
struct TexturePicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    int revision = 0;
};

class UITextureSizes : public EngineSystem {
public:
    explicit UITextureSizes(Engine& engine) : engine_(engine) {}

    void Register(std::string name, TexturePixels size);
    std::optional<TexturePixels> Find(std::string_view name);
    // False (and nothing kept) when the pixel count does not match the size.
    bool RegisterPicture(std::string name, int width, int height, std::vector<unsigned char> rgba);
    // Null for a name no code registered pixels for.
    const TexturePicture* FindPicture(std::string_view name) const;

private:
    void LoadFile();

    Engine& engine_;
    bool loaded_ = false;
    std::map<std::string, TexturePixels, std::less<>> sizes_;
    std::map<std::string, TexturePicture, std::less<>> pictures_;
    int revision_ = 0;
};

}  // namespace engine
