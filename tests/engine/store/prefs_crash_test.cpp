// Other processes on the same store: one killed in the middle of writing, and several
// writing at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine/store/prefs.h"
#include "store_test_support.h"
#include "temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::DescribeWaitStatus;
using testing::OpenStore;
using testing::ReportFailure;
using testing::TempDir;

// The writer cycles through these slots, one set each: the string keys, then the int.
constexpr int kStringSlots = 3;
constexpr int kSlots = kStringSlots + 1;
constexpr std::size_t kValueBytes = 64 << 10;
// Int values are round * kRoundStride + set number; no writer lives for this many sets.
constexpr int kRoundStride = 1'000'000;

std::string SlotKey(int slot) {
    return slot < kStringSlots ? "blob " + std::to_string(slot) : "counter";
}

// The token, repeated to 64 KiB, so a torn or spliced value cannot pass for whole.
std::string StringValue(int round, std::uint64_t set) {
    std::string token = "round " + std::to_string(round) + " set " + std::to_string(set) + ";";
    std::string value;
    value.reserve(kValueBytes + token.size());
    while (value.size() < kValueBytes) value += token;
    value.resize(kValueBytes);
    return value;
}

// Which set of which round wrote this value, if it is one a writer could have written.
std::optional<std::pair<int, std::uint64_t>> DecodeStringValue(const std::string& value) {
    int round = 0;
    std::uint64_t set = 0;
    const char* p = value.data();
    const char* end = p + value.size();
    constexpr std::string_view kRound = "round ", kSet = " set ";
    if (!value.starts_with(kRound)) return std::nullopt;
    auto r = std::from_chars(p + kRound.size(), end, round);
    if (r.ec != std::errc() || std::string_view(r.ptr, end).substr(0, kSet.size()) != kSet)
        return std::nullopt;
    auto s = std::from_chars(r.ptr + kSet.size(), end, set);
    if (s.ec != std::errc()) return std::nullopt;
    if (value != StringValue(round, set)) return std::nullopt;
    return std::pair{round, set};
}

bool WriteSet(Prefs& prefs, int round, std::uint64_t set) {
    int slot = static_cast<int>(set % kSlots);
    if (slot < kStringSlots) return prefs.SetString(SlotKey(slot), StringValue(round, set));
    return prefs.SetInt(SlotKey(slot), round * kRoundStride + static_cast<int>(set));
}

// Sets forever, reporting through the channel how many have returned. The reports are
// dropped rather than waited for when the parent falls behind, so the writer never
// blocks outside the store.
[[noreturn]] void WriteUntilKilled(const fs::path& profile, int round, int channel) {
    auto prefs = Prefs::Open(profile);
    if (!prefs) _exit(ReportFailure(channel, "writer could not open the store"));
    fcntl(channel, F_SETFL, O_NONBLOCK);
    for (std::uint64_t set = 0;; ++set) {
        if (!WriteSet(*prefs, round, set)) _exit(2);
        std::uint64_t done = set + 1;
        [[maybe_unused]] ssize_t ignored = write(channel, &done, sizeof done);
    }
}

// The store must hold exactly what the first `sets` sets of the round leave behind,
// for some `sets` no smaller than the number the writer reported as returned: each set
// is whole, in order, and durable once it has returned.
void ExpectCompletePrefixOfRound(Prefs& prefs, int round, std::uint64_t reported) {
    std::uint64_t sets = 0;
    std::vector<std::optional<std::uint64_t>> found(kSlots);
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string key = SlotKey(slot);
        if (!prefs.HasKey(key)) continue;
        std::uint64_t set = 0;
        if (slot < kStringSlots) {
            auto decoded = DecodeStringValue(prefs.GetString(key));
            ASSERT_TRUE(decoded) << key << " holds a torn or foreign value";
            ASSERT_EQ(decoded->first, round) << key << " holds a value from an earlier round";
            set = decoded->second;
        } else {
            int value = prefs.GetInt(key, -1);
            ASSERT_EQ(value / kRoundStride, round) << key << " = " << value;
            set = static_cast<std::uint64_t>(value % kRoundStride);
        }
        ASSERT_EQ(set % kSlots, static_cast<std::uint64_t>(slot)) << key << " set " << set;
        found[slot] = set;
        sets = std::max(sets, set + 1);
    }
    EXPECT_GE(sets, reported) << "a set that had returned was lost";
    for (int slot = 0; slot < kSlots; ++slot) {
        std::optional<std::uint64_t> expected;
        if (sets > static_cast<std::uint64_t>(slot))
            expected = (sets - 1 - slot) / kSlots * kSlots + slot;
        EXPECT_EQ(found[slot], expected)
            << SlotKey(slot) << " is out of step after " << sets << " sets";
    }
}

TEST(PrefsCrash, AWriterKilledMidSetLeavesOnlyWholeValuesItHadWritten) {
    TempDir temp;
    const fs::path profile = temp.path() / "profile";
    // Kill points spread so some land inside a WAL checkpoint (every ~60 sets here).
    const std::uint64_t killAfter[] = {1, 4, 7, 15, 30, 50, 95, 130, 180, 240};
    // Killing the moment a report arrives would always land at the same early point of
    // the next set; a varying pause moves the kill across the whole set. Where it lands
    // never decides the outcome: every landing point must pass.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pauseMicroseconds(0, 1500);

    for (int round = 0; round < static_cast<int>(std::size(killAfter)); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            // No handle may be open across fork(); this one is closed before the writer
            // starts.
            auto prefs = OpenStore(profile);
            ASSERT_TRUE(prefs);
            prefs->DeleteAll();
            ASSERT_FALSE(prefs->HasKey(SlotKey(0)));
        }

        ChildProcess writer = ChildProcess::Start(
            [&](int channel) -> int { WriteUntilKilled(profile, round, channel); });
        std::uint64_t reported = 0;
        while (reported < killAfter[round] && writer.ReadExact(&reported, sizeof reported)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds(random)));
        writer.Kill();
        const int status = writer.Wait();
        for (std::uint64_t more = 0; writer.ReadExact(&more, sizeof more);)
            reported = std::max(reported, more);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself: " << DescribeWaitStatus(status);
        ASSERT_GE(reported, killAfter[round]);

        auto prefs = OpenStore(profile);
        ASSERT_TRUE(prefs);
        ExpectCompletePrefixOfRound(*prefs, round, reported);
        ASSERT_TRUE(prefs->SetString("after the crash", "usable"));
        EXPECT_EQ(prefs->GetString("after the crash"), "usable");
    }
}

TEST(PrefsConcurrency, ProcessesWritingOneNewFileAtOnceAllSucceed) {
    TempDir temp;
    const fs::path profile = temp.path() / "profile";
    constexpr int kWriters = 4;
    constexpr int kSetsEach = 60;

    // All writers wait on this pipe, so they create the file and write at the same time.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<ChildProcess> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(ChildProcess::Start([&, w](int channel) {
            close(start[1]);
            char go = 0;
            if (read(start[0], &go, 1) != 1) return ReportFailure(channel, "no start signal");
            std::string error;
            auto prefs = Prefs::Open(profile, &error);
            if (!prefs) return ReportFailure(channel, "open failed: " + error);
            const std::string own = "writer " + std::to_string(w);
            for (int i = 0; i < kSetsEach; ++i) {
                if (!prefs->SetInt(own, i) ||
                    !prefs->SetString("shared", own + " step " + std::to_string(i)))
                    return ReportFailure(channel,
                                         own + " failed a set at step " + std::to_string(i));
                if (prefs->GetInt(own, -1) != i)
                    return ReportFailure(channel, own + " misread its own key");
            }
            return 0;
        }));
    }
    close(start[0]);
    ASSERT_EQ(write(start[1], std::string(kWriters, 'g').data(), kWriters), kWriters);
    close(start[1]);

    for (ChildProcess& writer : writers) {
        std::string failure = writer.ReadAll();
        int status = writer.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << DescribeWaitStatus(status) << ": " << failure;
    }

    auto prefs = OpenStore(profile);
    ASSERT_TRUE(prefs);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(prefs->GetInt("writer " + std::to_string(w), -1), kSetsEach - 1);
    // Whichever writer finished last wrote its final step.
    EXPECT_TRUE(prefs->GetString("shared").ends_with(" step " + std::to_string(kSetsEach - 1)))
        << prefs->GetString("shared");
}

}  // namespace
}  // namespace engine
