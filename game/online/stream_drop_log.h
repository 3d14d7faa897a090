#pragma once
// The warnings for calls a stream drops: a peer that keeps sending what is refused would
// otherwise fill the log, so one warning per sender and call goes out at most every
// kWindow, and the next one says how many were dropped silently in between. Every drop is
// counted.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tharnvale {

class StreamDropLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kWindow{5};

    // Logs "stream: dropped <what> from <who>: <why>" unless the same sender's same call was
    // warned of within the window.
    void Drop(std::uint64_t senderActor, const std::string& who, const std::string& what,
              const std::string& why, Clock::time_point now = Clock::now());

    int dropped() const { return dropped_; }
    int warned() const { return warned_; }

private:
    struct Recent {
        Clock::time_point last;
        int silent = 0;
    };
    std::map<std::pair<std::uint64_t, std::string>, Recent> recent_;
    int dropped_ = 0;
    int warned_ = 0;
};

}  // namespace tharnvale
