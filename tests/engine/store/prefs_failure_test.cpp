// Write failures the store must survive: each runs in a child process because the
// conditions (a file size limit, another user id) are process-wide.

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "engine/core/log.h"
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

// Reads the channel to its end before reaping, so a child blocked on a full pipe can finish its
// message and exit. The text is printed only when the status is not a normal exit with 0.
void ExpectChildSucceeded(ChildProcess& child) {
    std::string failure = child.ReadAll();
    int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << DescribeWaitStatus(status) << ": " << failure;
}

// The error_code overload keeps a missing file from throwing. It counts as 0, so it drops out of
// the maximum taken below.
std::uintmax_t SizeOrZero(const fs::path& file) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

TEST(PrefsFailure, AFullDiskFailsTheSetLogsItAndKeepsTheOldValue) {
    TempDir temp;
    const fs::path profile = temp.path() / "profile";
    // At 1 MiB this cannot fit in the 4096 bytes of headroom the child leaves itself.
    const std::string large(1 << 20, 'L');

    ChildProcess child = ChildProcess::Start([&](int channel) {
        auto prefs = Prefs::Open(profile);
        if (!prefs) return ReportFailure(channel, "open failed");
        if (!prefs->SetString("account", "old") || !prefs->SetInt("volume", 3))
            return ReportFailure(channel, "first sets failed");

        // A file size limit makes every write past the current ends fail as a full disk
        // would; the signal it raises must not end the process.
        rlimit original{};
        // Only the soft limit is lowered later; the hard limit keeps its value, so even an
        // unprivileged process may raise the soft one again.
        getrlimit(RLIMIT_FSIZE, &original);
        signal(SIGXFSZ, SIG_IGN);
        const fs::path file = prefs->file();
        rlimit tight = original;
        // The limit applies to each file separately, so it starts from the largest of the three.
        // With sizes of 4096, 12288 and 32768 bytes it would be 36864: existing content stays
        // writable, but no file can take the large value.
        tight.rlim_cur = std::max({SizeOrZero(file), SizeOrZero(file.string() + "-wal"),
                                   SizeOrZero(file.string() + "-shm")}) +
                         4096;
        setrlimit(RLIMIT_FSIZE, &tight);

        bool setFailed = false;
        bool logged = false;
        {
            // Nothing returns from inside this block, so stderr logging is switched back on
            // whatever happened. The outcomes are kept in flags and reported later.
            LogCapture log;
            Log::SetStderr(false);
            setFailed = !prefs->SetString("account", large);
            logged = log.Contains(LogLevel::Error, file.string()) &&
                     log.Contains(LogLevel::Error, "'account'");
            Log::SetStderr(true);
        }
        // Read while the limit still holds, because the old value must be available during the
        // shortage and not just after it.
        const std::string during = prefs->GetString("account");
        setrlimit(RLIMIT_FSIZE, &original);

        if (!setFailed) return ReportFailure(channel, "a set past the size limit succeeded");
        if (!logged) return ReportFailure(channel, "the failed set was not logged with its file");
        if (during != "old") return ReportFailure(channel, "old value lost: '" + during + "'");
        if (prefs->GetInt("volume") != 3) return ReportFailure(channel, "other key lost");
        // Same handle, key and value as the failed set, so the failure must not have left the
        // handle stuck.
        if (!prefs->SetString("account", large))
            return ReportFailure(channel, "the store did not recover once space was back");
        if (prefs->GetString("account") != large)
            return ReportFailure(channel, "value after recovery is wrong");
        return 0;
    });
    // The child has exited by the time this returns, so the parent's handle below sees only what
    // reached the files.
    ExpectChildSucceeded(child);

    auto prefs = OpenStore(profile);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetString("account"), large);
    EXPECT_EQ(prefs->GetInt("volume"), 3);
}

TEST(PrefsFailure, AReadOnlyFileStillReadsButRefusesAndLogsWrites) {
    TempDir temp;
    const fs::path profile = temp.path() / "profile";
    {
        // The block closes this handle before the fork, since a SQLite connection must not be
        // carried into a child.
        auto prefs = OpenStore(profile);
        ASSERT_TRUE(prefs);
        ASSERT_TRUE(prefs->SetString("name", "before"));
    }
    const fs::path file = profile / Prefs::kFileName;
    // Root writes through any mode bits, so the child drops to an unprivileged user, for
    // whom the file (owned by root, mode 0644) is read-only. SQLite still needs to create
    // its shared-memory file, so the directory stays writable.
    const bool root = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    // The child may run under another user id, so both directories must let it pass through and
    // create files.
    fs::permissions(temp.path(), fs::perms::all);
    fs::permissions(profile, fs::perms::all);
    // Without root the child still owns the file, so the owner's write bit has to go; with root,
    // the change of user is enough.
    fs::permissions(file, root ? fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read
                               : fs::perms::owner_read);

    ChildProcess child = ChildProcess::Start([&](int channel) {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            return ReportFailure(channel, "cannot drop privileges");
        // Capturing starts before the open to catch its warning, and lasts until the refused
        // writes have been counted.
        LogCapture log;
        Log::SetStderr(false);
        std::string error;
        auto prefs = Prefs::Open(profile, &error);
        if (!prefs) return ReportFailure(channel, "open failed: " + error);
        if (!log.Contains(LogLevel::Warning, "read-only"))
            return ReportFailure(channel, "opening a read-only file gave no warning");
        if (prefs->GetString("name") != "before") return ReportFailure(channel, "read failed");

        bool stringRefused = !prefs->SetString("name", "after");
        bool intRefused = !prefs->SetInt("other", 1);
        // The deletes return nothing, so the log is the only place their refusal shows.
        prefs->DeleteKey("name");
        prefs->DeleteAll();
        Log::SetStderr(true);

        if (!stringRefused || !intRefused) return ReportFailure(channel, "a write succeeded");
        // One error naming the file is expected from each of the two sets and two deletes, making
        // 4. The warning from the open has a lower level and is not counted.
        std::size_t errors = 0;
        for (const LogLine& line : log.lines())
            if (line.level == LogLevel::Error && line.text.find(file.string()) != std::string::npos)
                ++errors;
        if (errors != 4)
            return ReportFailure(channel, std::to_string(errors) + " of 4 failures logged");
        if (prefs->GetString("name") != "before") return ReportFailure(channel, "value lost");
        return 0;
    });
    ExpectChildSucceeded(child);

    // Gives the owner write access again, so the parent's open is an ordinary one and shows what
    // the file really holds.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    auto prefs = OpenStore(profile);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetString("name"), "before");
    EXPECT_FALSE(prefs->HasKey("other"));
}

}  // namespace
}  // namespace engine
