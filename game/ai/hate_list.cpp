/*
 * Keeps a list of GUID and hate value pairs in which position matters: the front entry counts as
 * the top. Adding and arriving append without reordering, so a caller runs HateSort before
 * trusting HateTop. HateIds and HateValues split the list into parallel arrays, and HateFrom joins
 * them again in the same order.
 */
#include "game/ai/hate_list.h"

#include <algorithm>

namespace tharnvale {

namespace {

HateList::iterator Find(HateList& list, const std::string& guid) {
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& entry) { return entry.first == guid; });
}

}  // namespace

bool HateListed(const HateList& list, const std::string& guid) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& entry) { return entry.first == guid; });
}

void HateAdd(HateList& list, const std::string& guid, int value) {
    if (auto it = Find(list, guid); it != list.end())
        it->second += value;
    else
        list.emplace_back(guid, value);
}

bool HateArrive(HateList& list, const std::string& guid) {
    if (HateListed(list, guid)) return false;
    // Newcomers rank by arrival: into an empty list at 0, the next at -1, then -2. The cast comes
    // before the minus because size() is unsigned.
    list.emplace_back(guid, -static_cast<int>(list.size()));
    return true;
}

bool HateRemove(HateList& list, const std::string& guid) {
    auto it = Find(list, guid);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

void HateSort(HateList& list) {
    // Stable, so on equal values the earlier entry stays ahead and a tie never changes the top.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
}

std::optional<std::string> HateTop(const HateList& list) {
    if (list.empty()) return std::nullopt;
    return list.front().first;
}

std::vector<std::string> HateIds(const HateList& list) {
    std::vector<std::string> ids;
    ids.reserve(list.size());
    for (const auto& entry : list) ids.push_back(entry.first);
    return ids;
}

std::vector<int> HateValues(const HateList& list) {
    std::vector<int> values;
    values.reserve(list.size());
    for (const auto& entry : list) values.push_back(entry.second);
    return values;
}

HateList HateFrom(const std::vector<std::string>& ids, const std::vector<int>& values) {
    // Unequal arrays are cut to the shorter: three ids with two values give two entries.
    const size_t n = std::min(ids.size(), values.size());
    HateList list;
    list.reserve(n);
    for (size_t i = 0; i < n; ++i) list.emplace_back(ids[i], values[i]);
    return list;
}

}  // namespace tharnvale
