#pragma once
// The run-time entries of a list window (item slots, spell buttons): made from an entry
// template of their own (assets/ui/NAME.json, the engine builds objects only from template
// data), kept in a pool when the list shrinks and taken back, front first, when it grows.
//
// Entries in use sit under the list's grid, in order, each named by its index there, so that
// scripts and tools can point at the n-th entry ("Grid/2"); spare ones sit hidden under the
// window, out of the grid's layout. A template that makes no entry of the kind is one error
// naming the window and the template, and the list stays shorter.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_templates.h"

namespace tharnvale {

template <class T>
class PooledEntries {
public:
    std::vector<engine::Ref<T>> inUse;
    std::vector<engine::Ref<T>> spare;

    // Grows or shrinks the entries in use by `difference`. New entries get `made` called once,
    // when they are built (to bind them to the list's scroll view, say).
    template <class OnMade>
    void Change(int difference, engine::Transform& grid, engine::Transform& owner,
                const std::string& entryTemplate, const char* who, OnMade&& made) {
        for (; difference < 0 && !inUse.empty(); ++difference) {
            engine::Ref<T> entry = inUse.back();
            inUse.pop_back();
            if (T* e = entry.get()) {
                e->transform().SetParent(&owner, false);
                e->gameObject().SetActive(false);
                spare.push_back(entry);
            }
        }
        for (; difference > 0; --difference) {
            T* entry = nullptr;
            while (!entry && !spare.empty()) {
                entry = spare.front().get();
                spare.erase(spare.begin());
            }
            if (entry) {
                entry->transform().SetParent(&grid, false);
            } else {
                entry = Build(grid, entryTemplate, who);
                if (!entry) break;
                made(*entry);
            }
            entry->gameObject().SetActive(true);
            inUse.emplace_back(entry);
        }
        Rename();
    }
    void Change(int difference, engine::Transform& grid, engine::Transform& owner,
                const std::string& entryTemplate, const char* who) {
        Change(difference, grid, owner, entryTemplate, who, [](T&) {});
    }
    // To exactly `count` entries in use.
    template <class OnMade>
    void Resize(size_t count, engine::Transform& grid, engine::Transform& owner,
                const std::string& entryTemplate, const char* who, OnMade&& made) {
        Change(static_cast<int>(count) - static_cast<int>(inUse.size()), grid, owner, entryTemplate,
               who, made);
    }

    T* at(size_t i) const { return i < inUse.size() ? inUse[i].get() : nullptr; }
    size_t size() const { return inUse.size(); }

private:
    void Rename() {
        for (size_t i = 0; i < inUse.size(); ++i)
            if (T* e = inUse[i].get()) e->gameObject().SetName(std::to_string(i));
    }
    static T* Build(engine::Transform& grid, const std::string& entryTemplate, const char* who) {
        engine::SceneObject* made =
            grid.gameObject().engine().template System<engine::UITemplates>().Build(entryTemplate,
                                                                                    &grid, {});
        T* entry = made ? made->template GetComponent<T>() : nullptr;
        if (!entry) {
            if (made) engine::Destroy(made);
            engine::Log::Error(std::string(who) + ": entry template '" + entryTemplate +
                               "' makes no entry of its list");
        }
        return entry;
    }
};

}  // namespace tharnvale
