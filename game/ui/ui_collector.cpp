/*
 * Reads the window template list from JSON and looks templates up by position. TemplateOf and
 * Problems apply the same test, that an entry's WindowEnum equals its index: one refuses a
 * misplaced entry, the other describes it.
 */
#include "game/ui/ui_collector.h"

namespace tharnvale {

std::string UICollector::TemplateOf(UIWindowEnum window) const {
    const int i = static_cast<int>(window);
    if (i < 0 || static_cast<size_t>(i) >= windows.size()) return {};
    const UICollectorEntry& entry = windows[static_cast<size_t>(i)];
    return entry.WindowEnum == i ? entry.templateName : std::string{};
}

std::vector<std::string> UICollector::Problems() const {
    std::vector<std::string> out;
    if (windows.size() != static_cast<size_t>(kWindowCount))
        out.push_back("UICollector: " + std::to_string(windows.size()) + " windows listed, " +
                      std::to_string(kWindowCount) + " expected");
    // If entry 2 is dropped from a correct list, index 2 holds WindowEnum 3, so it and every entry
    // after it are reported.
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].WindowEnum != static_cast<int>(i))
            out.push_back("UICollector: entry " + std::to_string(i) + " (" +
                          windows[i].templateName + ") has WindowEnum " +
                          std::to_string(windows[i].WindowEnum) + " instead of " +
                          std::to_string(i));
    return out;
}

void from_json(const nlohmann::json& j, UICollectorEntry& entry) {
    // at() throws on a missing key, so an incomplete entry fails the read instead of keeping its
    // defaults.
    j.at("template").get_to(entry.templateName);
    j.at("WindowEnum").get_to(entry.WindowEnum);
}

void from_json(const nlohmann::json& j, UICollector& collector) {
    j.at("DefaultAtlas").get_to(collector.DefaultAtlas);
    j.at("windows").get_to(collector.windows);
}

}  // namespace tharnvale
