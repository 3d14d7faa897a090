#pragma once
// Label text as textures, rasterised by SDL_ttf from one TrueType font. Each distinct text,
// pixel size and spacing is drawn once and kept while it is used; a text unused for a few
// seconds of frames is let go. Glyphs are white with coverage in alpha, so one texture
// serves every colour the label takes.

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/desktop/gl_objects.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The font the window draws text with, from fonts-dejavu-core.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TextImage {
    gl::Texture texture;
    int width = 0;   // pixels
    int height = 0;  // pixels
    long long lastUsed = 0;
};

class TextRenderer {
public:
    // Null with one line naming the font when it cannot be opened.
    static std::unique_ptr<TextRenderer> Open(const std::string& fontPath, std::string* error);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Lines split at '\n'; spacing adds pixels between characters and between lines. Null
    // for text that draws nothing.
    const TextImage* Get(const std::string& text, int pixelSize, int spacingX, int spacingY);
    // Lets go of what was not used for a while.
    void EndFrame();
    size_t cached() const { return images_.size(); }

private:
    TextRenderer() = default;
    TTF_Font* Font(int pixelSize);

    std::string path_;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, int, int>, TextImage> images_;
    long long frame_ = 0;
};

}  // namespace engine
