#pragma once
// Callbacks that window templates name. A template lists names in a widget's event field,
//   "components": [{"type": "UIButton", "fields": {"onClick": ["OnLoginPressed"]}}]
// and the window that builds it hands over a table from those names to its operations:
//   UICallbackTable table;
//   table.Add("OnLoginPressed", Bind(this, &LoginWindow::OnLoginPressed));

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/event.h"

namespace engine {

class UICallbackTable {
public:
    UICallbackTable& Add(std::string name, Action<> action) {
        entries_[std::move(name)] = std::move(action);
        return *this;
    }
    const Action<>* Find(std::string_view name) const {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool empty() const { return entries_.empty(); }

private:
    std::map<std::string, Action<>, std::less<>> entries_;
};

// A component with event fields that templates fill with callback names.
class UICallbackFields {
public:
    using Subscribe = std::function<void(const Action<>&)>;
    using Visit = std::function<void(const char* field, const std::vector<std::string>& names,
                                     const Subscribe& subscribe)>;
    virtual ~UICallbackFields() = default;
    // Calls visit once per event field with the names the template gave it.
    virtual void VisitCallbackFields(const Visit& visit) = 0;

    // Set once a template build has bound the names, so an enclosing build leaves them be.
    bool callbacksBound = false;
};

// Subscribes a named callback to an event whose arguments it does not take.
template <class... Args>
UICallbackFields::Subscribe SubscribeIgnoringArguments(Event<Args...>& event) {
    return [&event](const Action<>& action) {
        event.Subscribe(Action<Args...>([action](Args...) { action(); }));
    };
}

}  // namespace engine
