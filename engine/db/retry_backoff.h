#pragma once
// When to try again something that keeps failing, on a thread that has other work: the
// first retry is due at once, each failure then doubles the wait from `first` up to `most`,
// and a success starts over. A server's only thread asks Due() on every turn and tries only
// then, so an unreachable database costs it a connection attempt now and then rather than
// one every turn.

#include <algorithm>
#include <chrono>

namespace engine::db {

class RetryBackoff {
public:
    using Clock = std::chrono::steady_clock;

    RetryBackoff(Clock::duration first, Clock::duration most)
        : first_(first), most_(most), wait_(first) {}

    bool Due(Clock::time_point now) const { return now >= next_; }
    void Failed(Clock::time_point now) {
        next_ = now + wait_;
        wait_ = std::min(wait_ * 2, most_);
    }
    void Succeeded() {
        wait_ = first_;
        next_ = {};
    }

private:
    Clock::duration first_, most_, wait_;
    Clock::time_point next_{};
};

}  // namespace engine::db
