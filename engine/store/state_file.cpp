#include "engine/store/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/secure_random.h"

namespace engine {
namespace {

std::string Cause(const std::string& what, const std::filesystem::path& file) {
    return what + " " + file.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void FlushFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename has happened; only its durability across a power cut waits
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReplaceStateFile(const std::filesystem::path& file, std::string_view contents, mode_t mode,
                      std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // A random suffix: two writers never share a temporary, and none is mistaken for the file.
    std::filesystem::path temp = file;
    temp += ".tmp-" + SecureRandomHex(6);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return fail(Cause("cannot create", temp));
    // The mode given to open is narrowed by the umask; a secret must be exactly `mode`.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    std::string why = ok ? "" : Cause("cannot write", temp);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Cause("cannot write", temp);
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        why = Cause("cannot replace", file);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(why);
    }
    FlushFolder(file.parent_path());
    return true;
}

bool CreatePrivateFile(const std::filesystem::path& file, mode_t mode, std::string* error) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            if (error) *error = Cause("cannot look at", file);
            return false;
        }
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) return true;  // made by another process just now
            if (error) *error = Cause("cannot create", file);
            return false;
        }
        ::fchmod(fd, mode);  // exactly `mode`, whatever the umask
        ::close(fd);
        return true;
    }
    // An existing file of the player's loses the rights beyond `mode` (never gains any: a
    // read-only file stays read-only); anything else, a device or another owner's file, is
    // not this game's to change and is left to the store's own opening.
    const mode_t narrowed = st.st_mode & 0777 & mode;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && narrowed != (st.st_mode & 0777))
        ::chmod(file.c_str(), narrowed);
    return true;
}

}  // namespace engine
