// The retries of a lost connection wait longer after each failure, up to a cap, and start
// over after a success.

#include "engine/db/retry_backoff.h"

#include <gtest/gtest.h>

namespace engine::db {
namespace {

using namespace std::chrono_literals;

TEST(RetryBackoff, EachFailureDoublesTheWaitUpToItsCapAndASuccessStartsOver) {
    RetryBackoff backoff(50ms, 400ms);
    // Times are passed in as offsets from t0, so the test runs without sleeping.
    const RetryBackoff::Clock::time_point t0{};
    struct Step {
        const char* what;
        std::chrono::milliseconds at;
        bool due;
        enum { None, Fail, Succeed } then;
    };
    // Each wait counts from the latest failure: failing at 0, 50, 150 and 350 ms gives waits of
    // 50, 100, 200 and 400 ms. The failure at 750 ms would double that to 800, but the cap keeps
    // 400, so the next try is due at 1150.
    const Step steps[] = {
        {"the first try", 0ms, true, Step::Fail},
        {"before the first wait", 49ms, false, Step::None},
        {"after 50 ms", 50ms, true, Step::Fail},
        {"before 100 ms more", 149ms, false, Step::None},
        {"after 100 ms more", 150ms, true, Step::Fail},
        {"after 200 ms more", 350ms, true, Step::Fail},
        {"after 400 ms more", 750ms, true, Step::Fail},
        {"the cap holds: not 800 ms", 1149ms, false, Step::None},
        {"the cap holds: 400 ms", 1150ms, true, Step::Succeed},
        {"after a success, at once", 1150ms, true, Step::Fail},
        {"and the wait is short again", 1200ms, true, Step::None},
    };
    for (const Step& s : steps) {
        // Asked before the outcome is reported, because Failed and Succeeded move the due time.
        EXPECT_EQ(backoff.Due(t0 + s.at), s.due) << s.what;
        if (s.then == Step::Fail) backoff.Failed(t0 + s.at);
        if (s.then == Step::Succeed) backoff.Succeeded();
    }
}

}  // namespace
}  // namespace engine::db
