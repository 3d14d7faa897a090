#pragma once
// How the database client reads stored values and checks what it puts into paths. A value
// is read as text first, so a number and its decimal text read alike. A bad value is one
// error line naming the path and the value, and reads as 0 or "" (as offline); none of these
// throws, so no exception leaves a continuation.

#include <optional>
#include <string>
#include <string_view>

#include "engine/db/snapshot.h"

namespace tharnvale::db_reading {

// "Ch/<guid>/<key>".
std::string CharacterPath(const std::string& guid, std::string_view key);
std::string AccountPath(const std::string& account, std::string_view rest = {});

// Integer of the node; `absent` when the node does not exist (nullopt: an error, 0).
int ReadInt(const engine::db::Snapshot& node, const std::string& path,
            std::optional<int> absent = std::nullopt);
std::string ReadText(const engine::db::Snapshot& node, const std::string& path,
                     std::optional<std::string> absent = std::nullopt);

// A GUID text in the canonical 36-character lower-case form.
bool IsGuidText(const std::string& text);
// A key the tree accepts (item ids, external user ids).
bool IsKeyText(const std::string& text);

}  // namespace tharnvale::db_reading
