/*
 * Maps relative names to files under the root and parses them as JSON. Exists and ReadJson both go
 * through Resolve, which consults IsSafeRelativePath first, so a refused name never reaches the
 * disk. That check looks at the text alone. The mutex guards just the value cache, so these
 * lookups run without it.
 */
#include "engine/core/assets.h"

#include <fstream>
#include <sstream>

#include "engine/core/json_text.h"

namespace engine {

bool Assets::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.size() > 255 || path.front() == '/') return false;
    size_t start = 0;
    // The <= gives a trailing slash one more pass: for "a/" start becomes 2, equal to the size,
    // the part is empty and the path is refused, just as "a//b" is.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char ch : part) {
            const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.' ||
                            ch == ' ' || ch == '(' || ch == ')';
            if (!ok) return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Assets::Resolve(std::string_view relativePath) const {
    if (!IsSafeRelativePath(relativePath)) return std::nullopt;
    return root_ / std::filesystem::path(std::string(relativePath));
}

bool Assets::Exists(std::string_view relativePath) const {
    auto p = Resolve(relativePath);
    // With an error_code, a file system failure gives false instead of an exception.
    std::error_code ec;
    return p && std::filesystem::is_regular_file(*p, ec);
}

std::optional<Json> Assets::ReadJson(std::string_view relativePath, std::string* error) const {
    auto fail = [&](std::string message) -> std::optional<Json> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    auto path = Resolve(relativePath);
    if (!path) return fail("Asset path refused: '" + std::string(relativePath) + "'");
    std::ifstream in(*path, std::ios::binary);
    if (!in) return fail("Asset not found: " + path->string());
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseJsonText(buffer.str(), path->string(), error);
}

void Assets::ClearCache() {
    // Drops the cache's references only; values already handed out live on with their holders.
    std::lock_guard lock(mutex_);
    cache_.clear();
}

std::string Assets::DescribeDataError(std::string_view file, std::string_view what) {
    // nlohmann's messages carry the JSON pointer of the field, e.g. "(/items/3/id)".
    std::string w(what);
    // Cuts the library's leading tag: "[json.exception.type_error.302] type must be string" keeps
    // "type must be string".
    if (auto p = w.find("] "); p != std::string::npos) w = w.substr(p + 2);
    return std::string(file) + ": " + w;
}

}  // namespace engine
