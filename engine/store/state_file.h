#pragma once
// Files of the profile that hold state are replaced whole, never rewritten in place: the new
// content goes to a temporary file beside the old one, is flushed to disk, and is renamed
// over it (then the folder is flushed too). A crash, a kill or a full disk at any moment
// leaves either the old file or the new one, never a truncated mix, and never nothing.
//
// Files that hold secrets are made with mode 0600; an existing one with wider rights is
// narrowed when it is rewritten.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

inline constexpr mode_t kSecretFileMode = 0600;
inline constexpr mode_t kStateFileMode = 0644;

// False, with one line naming the file and the cause in *error, when the file could not be
// replaced; the old file is then untouched and no temporary is left behind.
bool ReplaceStateFile(const std::filesystem::path& file, std::string_view contents, mode_t mode,
                      std::string* error);

// Makes the file empty with exactly `mode` when it does not exist, and takes from an
// existing file of the player's the rights beyond `mode`; for stores (SQLite) that then open
// it and keep their journal beside it with the same rights. False, with *error set, only
// when a missing file cannot be made.
bool CreatePrivateFile(const std::filesystem::path& file, mode_t mode, std::string* error);

}  // namespace engine
