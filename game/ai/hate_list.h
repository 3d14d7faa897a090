#pragma once
// The NPC's hate list: who it hates and how much, in an order that matters. A new entry goes
// to the end, removing one keeps the others' order, and the first entry is the top. Sorting
// puts the highest value first and keeps equal values in the order they had, so that of two
// players who hurt the NPC alike the earlier one stays its target.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tharnvale {

using HateList = std::vector<std::pair<std::string, int>>;

// Whether `guid` has an entry.
bool HateListed(const HateList& list, const std::string& guid);
// Adds `value` to the entry of `guid`, made at the end with `value` when absent.
void HateAdd(HateList& list, const std::string& guid, int value);
// An arrival: appended with -(entries already there) when absent, so earlier arrivals rank
// higher; one already listed keeps its value. True when it was appended.
bool HateArrive(HateList& list, const std::string& guid);
// Removes the entry of `guid`; true when there was one.
bool HateRemove(HateList& list, const std::string& guid);
// Highest value first, equal values in their previous order.
void HateSort(HateList& list);
// The first entry's id; none for an empty list.
std::optional<std::string> HateTop(const HateList& list);
// The list's ids and values, in list order.
std::vector<std::string> HateIds(const HateList& list);
std::vector<int> HateValues(const HateList& list);
// The list made of ids[i] with values[i], in that order, as far as both arrays go.
HateList HateFrom(const std::vector<std::string>& ids, const std::vector<int>& values);

}  // namespace tharnvale
