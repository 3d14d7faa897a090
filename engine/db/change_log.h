#pragma once
// What the last commits of a store changed, for its listeners: each commit moves the count
// by one and names its paths, or names none when they are not known (another process's
// commit told without them, a feed made again). A listener that knows which paths changed
// since the count it saw reads again only what lies on them; when any of those commits
// named none, or they are older than the log keeps, everything may have changed.
//
// Not thread-safe: its owner holds it under its own lock.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/db/tree_path.h"

namespace engine::db {

class ChangeLog {
public:
    // How many commits the log keeps; a listener further behind reads everything again.
    static constexpr std::size_t kKept = 1024;

    // One commit; nullopt when what it changed is not known. Answers the count after it.
    std::uint64_t Record(std::optional<std::vector<Path>> paths) {
        entries_.push_back(std::move(paths));
        if (entries_.size() > kKept) entries_.pop_front();
        return ++count_;
    }
    std::uint64_t count() const { return count_; }

    // The paths of the commits after `since`, or nullopt when some are not known.
    std::optional<std::vector<Path>> Since(std::uint64_t since) const {
        if (since >= count_) return std::vector<Path>{};
        if (count_ - since > entries_.size()) return std::nullopt;
        std::vector<Path> out;
        for (std::size_t i = entries_.size() - (count_ - since); i < entries_.size(); ++i) {
            if (!entries_[i]) return std::nullopt;
            out.insert(out.end(), entries_[i]->begin(), entries_[i]->end());
        }
        return out;
    }

private:
    std::uint64_t count_ = 0;
    std::deque<std::optional<std::vector<Path>>> entries_;
};

// Whether a change at `changed` may have changed the node at `listened`: one is at or
// under the other.
inline bool Touches(const Path& changed, const Path& listened) {
    return IsPrefixOf(changed, listened) || IsPrefixOf(listened, changed);
}

}  // namespace engine::db
