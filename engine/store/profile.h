#pragma once
// Where a player's profile (stored settings, offline account) lives by default, following
// the XDG base directory rules for user data.

#include <filesystem>
#include <string_view>

namespace engine {

// $XDG_DATA_HOME/tharnvale when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/tharnvale, taking the home directory from the user database when
// HOME is unset or not absolute. Empty when no home directory can be found; Prefs::Open
// refuses an empty directory with a clear error.
std::filesystem::path DefaultProfileDirectory();

// The same rule over given values, an empty value counting as unset, so that the rule can
// be checked without touching the process environment.
std::filesystem::path ProfileDirectoryFrom(std::string_view xdgDataHome, std::string_view home);

}  // namespace engine
