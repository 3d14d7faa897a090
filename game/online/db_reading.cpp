/*
 * Builds the tree paths of character and account records and turns the nodes read there into an
 * int or a text. Both readers treat a missing node first, using the caller's fallback if there is
 * one. Without a fallback, or for an object or a text that is no integer where one is wanted, they
 * log through Complain and return 0 or an empty string.
 */
#include "game/online/db_reading.h"

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/text/guid.h"
#include "engine/core/text/number_text.h"
#include "engine/db/tree_path.h"
#include "game/base/sh.h"

namespace tharnvale::db_reading {
namespace {

std::string Shown(const engine::db::Snapshot& node) {
    if (!node.exists()) return "absent";
    std::string text = engine::DumpJsonText(node.value());
    constexpr std::size_t kShown = 80;
    // A dump of 200 characters is logged as its first 80 and "...", so a large subtree cannot
    // flood the log.
    if (text.size() > kShown) text = text.substr(0, kShown) + "...";
    return text;
}

void Complain(const std::string& path, const engine::db::Snapshot& node, const char* wanted) {
    engine::Log::Error("Database value at " + path + " is not " + wanted + ": " + Shown(node));
}

}  // namespace

std::string CharacterPath(const std::string& guid, std::string_view key) {
    return std::string(SH::NetRootPath::CharactersPath) + "/" + guid + "/" + std::string(key);
}

std::string AccountPath(const std::string& account, std::string_view rest) {
    std::string path = std::string(SH::NetRootPath::AccountsData) + "/" + account;
    if (!rest.empty()) path += "/" + std::string(rest);
    return path;
}

int ReadInt(const engine::db::Snapshot& node, const std::string& path, std::optional<int> absent) {
    if (!node.exists()) {
        // The fallback covers a missing node only: with absent = 5, a node holding "abc" still
        // reads as 0.
        if (absent) return *absent;
        Complain(path, node, "an integer");
        return 0;
    }
    const bool leaf = !node.value().is_object();
    if (leaf)
        if (auto value = engine::NumberText::ParseInt32(node.ValueText())) return *value;
    Complain(path, node, "an integer");
    return 0;
}

std::string ReadText(const engine::db::Snapshot& node, const std::string& path,
                     std::optional<std::string> absent) {
    if (!node.exists()) {
        if (absent) return *absent;
        Complain(path, node, "a text");
        return "";
    }
    if (node.value().is_object()) {
        Complain(path, node, "a text");
        return "";
    }
    return node.ValueText();
}

bool IsGuidText(const std::string& text) {
    const auto guid = engine::Guid::Parse(text);
    // The round trip refuses a text that Parse accepts but ToString spells differently.
    return guid && guid->ToString() == text;
}

bool IsKeyText(const std::string& text) {
    return engine::db::IsValidKey(text);
}

}  // namespace tharnvale::db_reading
