/*
 * Decodes a picture on its first request, uploads it as a texture and answers later requests from
 * images_, where an empty entry records a picture that is missing or was refused.
 */
#include "engine/desktop/image_library.h"

#include <stb/stb_image.h>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {

const ImageTexture* ImageLibrary::Get(const Assets& assets, const std::string& relativePath) {
    if (auto it = images_.find(relativePath); it != images_.end())
        return it->second ? &*it->second : nullptr;
    std::optional<ImageTexture> image;
    if (assets.Exists(relativePath)) {
        const std::string path = assets.Resolve(relativePath)->string();
        int w = 0, h = 0, channels = 0;
        // The last argument forces four channels, as UploadRgba expects, whatever the file has.
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
        if (pixels) {
            image = ImageTexture{gl::UploadRgba(w, h, pixels), w, h};
            stbi_image_free(pixels);
        } else {
            Log::Error("Picture refused: assets/" + relativePath + ": " + stbi_failure_reason());
        }
    }
    // Map entries do not move, so returned pointers stay valid while the library lives.
    auto& slot = images_.emplace(relativePath, std::move(image)).first->second;
    return slot ? &*slot : nullptr;
}

}  // namespace engine
