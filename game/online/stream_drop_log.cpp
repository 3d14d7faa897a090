#include "game/online/stream_drop_log.h"

#include "engine/core/log.h"

namespace tharnvale {

void StreamDropLog::Drop(std::uint64_t senderActor, const std::string& who, const std::string& what,
                         const std::string& why, Clock::time_point now) {
    ++dropped_;
    // Bounded: a peer cycling through made-up call names cannot grow the map without end.
    if (recent_.size() > 256) recent_.clear();
    auto [it, fresh] = recent_.try_emplace({senderActor, what});
    Recent& r = it->second;
    if (!fresh && now - r.last < kWindow) {
        ++r.silent;
        return;
    }
    std::string line = "stream: dropped " + what + " from " + who + ": " + why;
    if (r.silent > 0) line += " (" + std::to_string(r.silent) + " more dropped before)";
    r.last = now;
    r.silent = 0;
    ++warned_;
    engine::Log::Warning(line);
}

}  // namespace tharnvale
