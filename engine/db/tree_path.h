#pragma once
// Paths into the tree: keys joined by "/". A key is 1 to 256 bytes without "/", ".", "#",
// "$", "[", "]" or control characters, so that a key taken from outside (a peer's id, a
// user id) can never reach another part of the tree. Leading and trailing "/" are ignored,
// so "/Ch/x" and "Ch/x" name the same node; the empty path is the root.
//
// Children are listed with integer keys first, in numeric order, then the other keys in
// byte order: {"10", "9", "b", "a"} lists as 9, 10, a, b.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::db {

using Path = std::vector<std::string>;

bool IsValidKey(std::string_view key);

// Nullopt when a key is empty ("a//b") or not valid.
std::optional<Path> ParsePath(std::string_view text);

std::string PathText(const Path& path);

// True when `ancestor` is `path` itself or lies above it.
bool IsPrefixOf(const Path& ancestor, const Path& path);

// The listing order of child keys.
bool ChildKeyLess(std::string_view a, std::string_view b);

}  // namespace engine::db
