/*
 * Keeps one process-wide table that maps names to factories and dynamic types back to names.
 * Register fills both maps under the mutex, and every lookup takes the same mutex.
 */
#include "engine/core/component_registry.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct Entry {
    std::string name;
    ComponentRegistry::Factory factory;
};

// Filled by static initialisers before main and read-only afterwards.
struct Table {
    std::mutex mutex;
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, Entry, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> nameByType;
};

Table& GetTable() {
    // Built on first use, so registrars in other source files find it ready whatever order static
    // initialisers run in.
    static Table table;
    return table;
}

}  // namespace

bool ComponentRegistry::Register(std::string name, std::type_index type, Factory factory) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    if (t.byName.count(name)) {
        Log::Error("Component type registered twice: " + name);
        return false;
    }
    // emplace keeps the first entry: a type registered under two names can be created by either,
    // but NameOf reports the first.
    t.nameByType.emplace(type, name);
    t.byName.emplace(name, Entry{name, std::move(factory)});
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    Table& t = GetTable();
    Factory factory;
    {
        std::lock_guard lock(t.mutex);
        auto it = t.byName.find(name);
        if (it == t.byName.end()) return nullptr;
        // Copied so the factory runs after the lock is released; a constructor that asks the
        // registry something would otherwise lock the mutex twice.
        factory = it->second.factory;
    }
    return factory();
}

bool ComponentRegistry::Has(std::string_view name) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    return t.byName.find(name) != t.byName.end();
}

const char* ComponentRegistry::NameOf(const Component& component) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    auto it = t.nameByType.find(std::type_index(typeid(component)));
    // The pointer outlives the lock because entries are never erased or changed, and rehashing
    // does not move them.
    return it == t.nameByType.end() ? "" : it->second.c_str();
}

std::vector<std::string> ComponentRegistry::Names() {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    std::vector<std::string> out;
    for (auto& [name, entry] : t.byName) out.push_back(name);
    return out;
}

}  // namespace engine
