/*
 * Turns a node's JSON value into text or child snapshots; children are copies and do not refer
 * back to their parent.
 */
#include "engine/db/snapshot.h"

#include <algorithm>

#include "engine/db/tree_path.h"

namespace engine::db {

std::string Snapshot::ValueText() const {
    if (value_.is_string()) return value_.get<std::string>();
    if (value_.is_number() || value_.is_boolean()) return value_.dump();
    return "";
}

std::vector<Snapshot> Snapshot::Children() const {
    std::vector<Snapshot> children;
    if (!value_.is_object()) return children;
    children.reserve(value_.size());
    for (auto it = value_.begin(); it != value_.end(); ++it)
        children.emplace_back(it.key(), it.value());
    // The JSON object iterates in byte order, where "10" comes before "2"; this sort puts 2 first.
    std::sort(children.begin(), children.end(),
              [](const Snapshot& a, const Snapshot& b) { return ChildKeyLess(a.key(), b.key()); });
    return children;
}

Snapshot Snapshot::Child(const std::string& key) const {
    if (value_.is_object())
        if (auto it = value_.find(key); it != value_.end()) return Snapshot(key, *it);
    // A missing child keeps the requested key and reads as absent.
    return Snapshot(key, nullptr);
}

}  // namespace engine::db
