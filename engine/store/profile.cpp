/*
 * Works out the per-user data folder from environment variables, with the user database standing
 * in for an unusable HOME. DefaultProfileDirectory gathers the inputs and ProfileDirectoryFrom
 * applies the rule to them, reading nothing else. Only a path is computed; no folder is created
 * here.
 */
#include "engine/store/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr std::string_view kGameFolder = "tharnvale";

bool IsAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// Services and sandboxes often run without HOME; the user database still knows it.
std::string HomeFromUserDatabase() {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, and the buffer is then 16384 bytes.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    // Returning copies the text, which matters because pw_dir points into buffer.
    return found->pw_dir;
}

}  // namespace

std::filesystem::path ProfileDirectoryFrom(std::string_view xdgDataHome, std::string_view home) {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (IsAbsolute(xdgDataHome)) return std::filesystem::path(xdgDataHome) / kGameFolder;
    if (IsAbsolute(home)) return std::filesystem::path(home) / ".local" / "share" / kGameFolder;
    return {};
}

std::filesystem::path DefaultProfileDirectory() {
    std::string_view home = Environment("HOME");
    // Declared outside the if because home may become a view into it.
    std::string fallback;
    if (!IsAbsolute(home)) {
        fallback = HomeFromUserDatabase();
        home = fallback;
    }
    return ProfileDirectoryFrom(Environment("XDG_DATA_HOME"), home);
}

}  // namespace engine
