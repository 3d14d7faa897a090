#pragma once
// The list of window templates (assets/data/UICollector.json): entry i is the template of
// window i and says so in its WindowEnum, so a misplaced entry is caught when it is read
// instead of building a fresh window on every show.
//
//   { "DefaultAtlas": "Common",
//     "windows": [ { "template": "AcceptWindow", "WindowEnum": 0 }, ... ] }

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ui/ui_window_enum.h"

namespace tharnvale {

struct UICollectorEntry {
    std::string templateName;
    int WindowEnum = -1;
};

struct UICollector {
    std::string DefaultAtlas;
    std::vector<UICollectorEntry> windows;

    // The template of the window, or empty when the collector has no valid entry for it.
    std::string TemplateOf(UIWindowEnum window) const;
    // One line per entry that breaks the binding rule; empty when every entry keeps it.
    std::vector<std::string> Problems() const;
};

void from_json(const nlohmann::json& j, UICollectorEntry& entry);
void from_json(const nlohmann::json& j, UICollector& collector);

}  // namespace tharnvale
