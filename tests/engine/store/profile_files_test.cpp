// The profile's own files: one process holds a profile, state files are replaced whole, and
// secrets are readable by the player alone.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process.h"
#include "engine/store/prefs.h"
#include "engine/store/profile_lock.h"
#include "engine/store/state_file.h"
#include "temp_dir.h"

namespace engine::testing {
namespace {

mode_t ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mode & 0777;
}

TEST(ProfileLock, ASecondHolderIsRefusedUntilTheFirstIsGoneOrKilled) {
    TempDir dir;
    std::string error;
    {
        auto first = ProfileLock::Acquire(dir.path(), &error);
        ASSERT_TRUE(first) << error;
        // flock is per open file: a second descriptor, in this process or another, is refused.
        EXPECT_FALSE(ProfileLock::Acquire(dir.path(), &error));
        EXPECT_NE(error.find("in use by another Tharnvale process"), std::string::npos) << error;
    }
    EXPECT_TRUE(ProfileLock::Acquire(dir.path(), &error)) << "released with its holder";

    // A holder killed outright: the kernel drops its lock, so the next process never waits.
    ChildProcess holder = ChildProcess::Start([&](int channel) {
        std::string why;
        auto held = ProfileLock::Acquire(dir.path(), &why);
        const char ready = held ? 'y' : 'n';
        if (::write(channel, &ready, 1) != 1) return 3;
        ::pause();
        return 0;
    });
    char ready = 0;
    ASSERT_TRUE(holder.ReadExact(&ready, 1));
    ASSERT_EQ(ready, 'y');
    EXPECT_FALSE(ProfileLock::Acquire(dir.path(), &error)) << "held by the child";
    holder.Kill();
    holder.Wait();
    EXPECT_TRUE(ProfileLock::Acquire(dir.path(), &error)) << error;
}

TEST(StateFile, AReplacementIsWholeAndLeavesNoTemporaryBehind) {
    TempDir dir;
    const auto file = dir.path() / "state.json";
    std::string error;
    ASSERT_TRUE(ReplaceStateFile(file, "old", kStateFileMode, &error)) << error;
    ASSERT_TRUE(ReplaceStateFile(file, "new contents", kSecretFileMode, &error)) << error;
    EXPECT_EQ(ReadFileBytes(file), "new contents");
    EXPECT_EQ(ModeOf(file), 0600u) << "the umask does not widen a secret";
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // A folder that cannot take the temporary: the old file stays exactly as it was.
    const auto locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    ASSERT_TRUE(ReplaceStateFile(locked / "f", "kept", kStateFileMode, &error)) << error;
    ::chmod(locked.c_str(), 0500);
    if (::access((locked / "probe").c_str(), F_OK) != 0 && ::geteuid() != 0) {
        EXPECT_FALSE(ReplaceStateFile(locked / "f", "lost", kStateFileMode, &error));
        EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    }
    ::chmod(locked.c_str(), 0700);
    EXPECT_EQ(ReadFileBytes(locked / "f"), "kept");
}

TEST(StateFile, PrefsThatCacheTheSecretAreMadeForThePlayerAlone) {
    TempDir dir;
    const mode_t before = ::umask(022);
    {
        auto prefs = Prefs::Open(dir.path());
        ASSERT_TRUE(prefs);
        ASSERT_TRUE(prefs->SetString("secret", "s"));
    }
    ::umask(before);
    EXPECT_EQ(ModeOf(dir.path() / Prefs::kFileName), 0600u);
    for (const char* journal : {"-wal", "-shm"}) {
        const auto path = dir.path() / (std::string(Prefs::kFileName) + journal);
        if (std::filesystem::exists(path)) EXPECT_EQ(ModeOf(path) & 0077, 0u) << path;
    }
    // An existing store with wider rights is narrowed when it is opened.
    ::chmod((dir.path() / Prefs::kFileName).c_str(), 0644);
    ASSERT_TRUE(Prefs::Open(dir.path()));
    EXPECT_EQ(ModeOf(dir.path() / Prefs::kFileName), 0600u);
}

}  // namespace
}  // namespace engine::testing
