/*
 * Walks the numbered backup keys, at most 100, and settles on the first that is free or already
 * holds this text.
 */
#include "game/progression/unreadable_record.h"

#include "engine/core/text/number_text.h"
#include "engine/store/prefs.h"

namespace tharnvale {

std::string KeepUnreadableRecord(engine::Prefs& prefs, std::string_view key,
                                 std::string_view text) {
    constexpr int kMaxBackups = 100;
    const std::string base = std::string(key) + ".unreadable";
    for (int n = 1; n <= kMaxBackups; ++n) {
        const std::string candidate = n == 1 ? base : base + "." + engine::NumberText::FormatInt(n);
        if (prefs.HasKey(candidate)) {
            if (prefs.GetString(candidate) == text) return candidate;
            continue;
        }
        // A failed write ends the search with the empty key; no further number is tried.
        return prefs.SetString(candidate, text) ? candidate : std::string();
    }
    return {};
}

}  // namespace tharnvale
