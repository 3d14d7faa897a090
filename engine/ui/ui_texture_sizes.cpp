#include "engine/ui/ui_texture_sizes.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {
namespace {
constexpr const char* kFile = "ui/textures.json";
}

void UITextureSizes::Register(std::string name, TexturePixels size) {
    sizes_[std::move(name)] = size;
}

std::optional<TexturePixels> UITextureSizes::Find(std::string_view name) {
    LoadFile();
    auto it = sizes_.find(name);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
}

void UITextureSizes::LoadFile() {
    if (loaded_) return;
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
            continue;
        }
        sizes_.try_emplace(name, TexturePixels{value[0].get<int>(), value[1].get<int>()});
    }
}

}  // namespace engine
