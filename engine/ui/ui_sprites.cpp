/*
 * Finds the picture an atlas and sprite name stand for, with its size, border and average colour.
 * Find reads the table at the first non-empty name, looks for the picture among the assets, joins
 * it with its table row and remembers the answer, found or not, under the pair asked for. The
 * picture decides whether a sprite exists; the table only adds detail.
 */
#include "engine/ui/ui_sprites.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace engine {

void UISprites::ReadTable() {
    tableRead_ = true;
    if (!engine_.assets().Exists(kTableFile)) return;
    std::string error;
    std::optional<Json> json = engine_.assets().ReadJson(kTableFile, &error);
    if (!json) {
        Log::Error("UI sprites: " + error);
        return;
    }
    try {
        for (const auto& [key, row] : json->at("sprites").items()) {
            UISpriteInfo info;
            const auto size = row.at("size").get<std::array<float, 2>>();
            info.size = {size[0], size[1]};
            info.border = row.value("border", std::array<float, 4>{});
            if (row.contains("average")) {
                const auto a = row.at("average").get<std::array<float, 4>>();
                info.average = Color{a[0], a[1], a[2], a[3]};
            }
            rows_.emplace(key, std::move(info));
        }
    } catch (const Json::exception& e) {
        // Rows read before the bad one go too, so a malformed table counts as none.
        rows_.clear();
        Log::Error(std::string("UI sprites: assets/") + kTableFile + ": " + e.what());
    }
}

const UISpriteInfo* UISprites::Find(std::string_view atlas, std::string_view name) {
    if (name.empty()) return nullptr;
    if (!tableRead_) ReadTable();
    const std::string key = std::string(atlas) + "/" + std::string(name);
    if (auto it = found_.find(key); it != found_.end()) return it->second ? &*it->second : nullptr;
    std::optional<UISpriteInfo> info;
    // Atlas "Main" with name "Ok" tries Main/Ok.png, then Ok.png; the row is looked up by
    // whichever matched.
    for (const std::string& candidate : {atlas.empty() ? std::string() : key, std::string(name)}) {
        if (candidate.empty()) continue;
        const std::string file = "ui/sprites/" + candidate + ".png";
        if (!engine_.assets().Exists(file)) continue;
        auto row = rows_.find(candidate);
        info = row != rows_.end() ? row->second : UISpriteInfo{};
        info->file = file;
        break;
    }
    auto& slot = found_.emplace(key, std::move(info)).first->second;
    return slot ? &*slot : nullptr;
}

}  // namespace engine
