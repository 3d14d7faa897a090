#pragma once
// Pictures for widgets: PNG files under the assets folder decoded by stb_image into
// textures, each read once. A missing file is no fault (the widget shows its flat colour
// until the art exists); a file that is there but cannot be decoded is said once.

#include <map>
#include <optional>
#include <string>

#include "engine/desktop/gl_objects.h"

namespace engine {

class Assets;

struct ImageTexture {
    gl::Texture texture;
    int width = 0;
    int height = 0;
};

class ImageLibrary {
public:
    // The picture at assets/<relativePath>, or null.
    const ImageTexture* Get(const Assets& assets, const std::string& relativePath);

private:
    std::map<std::string, std::optional<ImageTexture>, std::less<>> images_;
};

}  // namespace engine
