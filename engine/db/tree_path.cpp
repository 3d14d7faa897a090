/*
 * Splits slash-joined text into keys and back, and orders sibling keys for listing. ParsePath
 * passes each piece through IsValidKey, so a Path it returns holds checked keys, while PathText
 * and IsPrefixOf take the keys as they are.
 */
#include "engine/db/tree_path.h"

#include <charconv>
#include <cstdint>

namespace engine::db {
namespace {

constexpr std::size_t kMaxKeyBytes = 256;

std::optional<std::int64_t> IntegerKey(std::string_view key) {
    // Only the canonical form counts: "007" and "-0" are text keys.
    if (key.empty()) return std::nullopt;
    std::size_t digits = key[0] == '-' ? 1 : 0;
    if (digits == key.size()) return std::nullopt;
    // A zero in front is allowed just for "0" alone, so no two integer keys share a value and
    // ChildKeyLess never ties two different keys.
    if (key[digits] == '0' && (key.size() > digits + 1 || digits == 1)) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    // Digits past the 64-bit range, or followed by letters as in "12a", make a text key.
    if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return value;
}

}  // namespace

bool IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    for (char c : key) {
        // Unsigned, because a signed char would put UTF-8 bytes from 0x80 up below 0x20 and refuse
        // them.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
        if (c == '/' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']') return false;
    }
    return true;
}

std::optional<Path> ParsePath(std::string_view text) {
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    Path path;
    if (text.empty()) return path;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        std::string_view key = text.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!IsValidKey(key)) return std::nullopt;
        path.emplace_back(key);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return path;
}

std::string PathText(const Path& path) {
    std::string text;
    for (const std::string& key : path) {
        if (!text.empty()) text += '/';
        text += key;
    }
    return text;
}

bool IsPrefixOf(const Path& ancestor, const Path& path) {
    if (ancestor.size() > path.size()) return false;
    for (std::size_t i = 0; i < ancestor.size(); ++i)
        if (ancestor[i] != path[i]) return false;
    return true;
}

bool ChildKeyLess(std::string_view a, std::string_view b) {
    const auto ia = IntegerKey(a);
    const auto ib = IntegerKey(b);
    if (ia && ib) return *ia < *ib;
    // Just one of the two is an integer here, and `a` sorts first exactly when it is that one.
    if (ia || ib) return ia.has_value();
    return a < b;
}

}  // namespace engine::db
