#pragma once
// A realtime database kept in the process: its tree is JSON held in memory, and reads
// answer at once on the caller's thread.

#include <nlohmann/json.hpp>

#include "game/online/realtime_database.h"

namespace tharnvale {

class EmbeddedRealtimeDatabase final : public IRealtimeDatabase {
public:
    explicit EmbeddedRealtimeDatabase(nlohmann::json tree = nlohmann::json::object())
        : tree_(std::move(tree)) {}

    // "vr" holds an integer, as a number or as its decimal text; anything else reads 0
    // (with a warning when present), which no build accepts.
    void ReadVersion(std::function<void(const VersionRead&)> done) override;

    const nlohmann::json& tree() const { return tree_; }

private:
    nlohmann::json tree_;
};

}  // namespace tharnvale
