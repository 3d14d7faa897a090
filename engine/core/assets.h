#pragma once
// Files under the assets folder: JSON documents and data assets read into plain structs.
//
//   struct Balance { float max = 100; };
//   void from_json(const Json& j, Balance& b) { ... }
//   auto balance = engine.assets().Get<Balance>("balance");   // assets/data/balance.json
//
// A missing or malformed file is a logged error naming the file and the field, and a
// null result; nothing throws into the caller.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

using Json = nlohmann::json;

class Assets {
public:
    explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    // A relative path inside the assets folder made of plain names; anything that could
    // leave the folder ("..", absolute paths, odd characters) is refused.
    static bool IsSafeRelativePath(std::string_view path);
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;
    bool Exists(std::string_view relativePath) const;

    // Parses a JSON file; the error names the file and the place (see json_text.h).
    std::optional<Json> ReadJson(std::string_view relativePath, std::string* error) const;

    // Reads assets/data/<name>.json into T, once; later calls share the same value.
    template <class T>
    std::shared_ptr<const T> Get(std::string_view name) {
        std::string error;
        auto value = Load<T>(name, &error);
        if (!value) Log::Error(error);
        return value;
    }

    template <class T>
    std::shared_ptr<const T> Load(std::string_view name, std::string* error) {
        const Key key{std::type_index(typeid(T)), std::string(name)};
        {
            std::lock_guard lock(mutex_);
            auto it = cache_.find(key);
            if (it != cache_.end()) return std::static_pointer_cast<const T>(it->second);
        }
        const std::string rel = "data/" + std::string(name) + ".json";
        std::optional<Json> json = ReadJson(rel, error);
        if (!json) return nullptr;
        auto value = std::make_shared<T>();
        try {
            from_json(*json, *value);
        } catch (const std::exception& e) {
            if (error) *error = DescribeDataError(rel, e.what());
            return nullptr;
        }
        std::lock_guard lock(mutex_);
        cache_[key] = value;
        return value;
    }

    // Forgets cached values so the next Get reads the files again.
    void ClearCache();

    static std::string DescribeDataError(std::string_view file, std::string_view what);

private:
    using Key = std::pair<std::type_index, std::string>;
    std::filesystem::path root_;
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const void>> cache_;
};

}  // namespace engine
