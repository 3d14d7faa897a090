/*
 * Takes an exclusive flock without waiting and ties it to the life of a move-only object. Acquire
 * opens the file, locks it and hands the descriptor to that object. A move leaves -1 behind, so
 * one object at a time owns the descriptor and closes it.
 */
#include "engine/store/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

std::optional<ProfileLock> ProfileLock::Acquire(const std::filesystem::path& profileDir,
                                                std::string* error) {
    const std::filesystem::path file = profileDir / kFileName;
    // The folder must already exist, as O_CREAT makes only the file. O_CLOEXEC keeps a program
    // started by exec from inheriting the descriptor, and with it the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = "cannot open the profile lock " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, because close may overwrite errno.
        const int cause = errno;
        ::close(fd);
        if (error) {
            *error = cause == EWOULDBLOCK ? "the profile " + profileDir.string() +
                                                " is in use by another Tharnvale process"
                                          : "cannot lock the profile " + profileDir.string() +
                                                ": " + std::strerror(cause);
        }
        return std::nullopt;
    }
    return ProfileLock(fd);
}

ProfileLock::ProfileLock(ProfileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ProfileLock::~ProfileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

}  // namespace engine
