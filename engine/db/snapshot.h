#pragma once
// What a read hands back: the node at a path, its key and its value as JSON (null when the
// node does not exist). A leaf holds text, an integer, a float or a bool; an inner node is
// an object of its children. Empty nodes do not exist: a node without a value or children
// reads as absent.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::db {

class Snapshot {
public:
    Snapshot() = default;
    Snapshot(std::string key, nlohmann::json value)
        : key_(std::move(key)), value_(std::move(value)) {}

    const std::string& key() const { return key_; }
    const nlohmann::json& value() const { return value_; }
    bool exists() const { return !value_.is_null(); }

    // The value as text: a string as it is, an integer as its decimal digits, a bool as
    // "true"/"false", a float in its shortest form; an absent node or an inner node "".
    std::string ValueText() const;

    std::size_t ChildrenCount() const { return value_.is_object() ? value_.size() : 0; }
    // In listing order (tree_path.h): integer keys numerically first.
    std::vector<Snapshot> Children() const;
    Snapshot Child(const std::string& key) const;

private:
    std::string key_;
    nlohmann::json value_;
};

}  // namespace engine::db
