/*
 * Keeps pixel sizes by texture name, from code and from a JSON file, and the pixels of pictures
 * that code supplies. Find loads the file on first use; registering and FindPicture do not touch
 * it. A size set by code wins over the file's, whichever came first.
 */
#include "engine/ui/ui_texture_sizes.h"

#include <string>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {
namespace {
constexpr const char* kFile = "ui/textures.json";
}

void UITextureSizes::Register(std::string name, TexturePixels size) {
    sizes_[std::move(name)] = size;
}

bool UITextureSizes::RegisterPicture(std::string name, int width, int height,
                                     std::vector<unsigned char> rgba) {
    // The product is taken in size_t, since int could overflow on large sizes. A 2 x 3 picture
    // needs exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("Picture '" + name + "' refused: " + std::to_string(rgba.size()) +
                   " bytes for " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels");
        return false;
    }
    // The name is copied here because the next line moves it away.
    sizes_[name] = TexturePixels{width, height};
    // One counter serves all pictures, so registering a name again always gives it a higher
    // revision.
    pictures_[std::move(name)] = TexturePicture{width, height, std::move(rgba), ++revision_};
    return true;
}

const TexturePicture* UITextureSizes::FindPicture(std::string_view name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

std::optional<TexturePixels> UITextureSizes::Find(std::string_view name) {
    LoadFile();
    auto it = sizes_.find(name);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
}

void UITextureSizes::LoadFile() {
    if (loaded_) return;
    // Set before reading, so a missing or broken file is not tried again.
    loaded_ = true;
    if (!engine_.assets().Exists(kFile)) return;
    std::string error;
    std::optional<Json> json = engine_.assets().ReadJson(kFile, &error);
    if (!json) {
        Log::Error(error);
        return;
    }
    auto textures = json->find("textures");
    if (!json->is_object() || textures == json->end() || !textures->is_object()) {
        Log::Error(std::string(kFile) + ": expected an object with a 'textures' object");
        return;
    }
    for (auto& [name, value] : textures->items()) {
        if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
            !value[1].is_number_integer() || value[0].get<int>() < 0 || value[1].get<int>() < 0) {
            Log::Error(std::string(kFile) + ": texture '" + name +
                       "': expected [width, height] in whole pixels");
            // One bad entry costs only itself; the rest still load.
            continue;
        }
        // try_emplace leaves a size that code registered earlier in place.
        sizes_.try_emplace(name, TexturePixels{value[0].get<int>(), value[1].get<int>()});
    }
}

}  // namespace engine
