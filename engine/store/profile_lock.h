#pragma once
// One game process per profile folder. Two processes on one profile would each save whole
// records from the copy they loaded and silently lose the other's changes, so the second
// is refused before it touches anything. The hold is an advisory flock on a file in the
// folder ("lock"), which the kernel drops when the holder exits or is killed: a crashed
// game never blocks the next one, and no stale file needs clearing.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class ProfileLock {
public:
    static constexpr const char* kFileName = "lock";

    // Held until the returned object is gone. Nullopt, with one line for the player in
    // *error, when another process holds the folder or the lock file cannot be made.
    static std::optional<ProfileLock> Acquire(const std::filesystem::path& profileDir,
                                              std::string* error);

    ProfileLock(ProfileLock&& other) noexcept;
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock();

private:
    explicit ProfileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace engine
