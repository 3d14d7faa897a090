#pragma once
// Reading and writing a component's serialisable fields as JSON. A component lists its
// fields once, in VisitFields, and the same list serves loading and saving:
//
//   void VisitFields(FieldVisitor& v) override { v("speed", speed); v("target", target); }
//
// Values use nlohmann-json conversions (numbers, strings, bools, vectors, maths types,
// and any type with to_json/from_json). A Ref<T> field is written in JSON as the path of
// the object it points at, relative to the scene's roots or to the template's root ("."
// is the root itself); it is resolved once the whole scene or template is built.

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

using Json = nlohmann::json;

class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds objects by path while a scene or template is being built.
class ObjectResolver {
public:
    virtual ~ObjectResolver() = default;
    virtual SceneObject* Resolve(std::string_view path) const = 0;
    // Path of an object as Resolve would take it (for writing), empty when outside.
    virtual std::string PathOf(const SceneObject& object) const = 0;
};

class FieldVisitor {
public:
    // Reads fields from `fields`; references are queued for ResolveReferences.
    FieldVisitor(const Json& fields, const ObjectResolver* resolver)
        : reading_(true), in_(&fields), resolver_(resolver) {}
    // Writes fields into `out`.
    FieldVisitor(Json& out, const ObjectResolver* resolver)
        : reading_(false), out_(&out), resolver_(resolver) {}

    bool reading() const { return reading_; }

    template <class T>
    void operator()(const char* name, T& field) {
        if (!reading_) {
            (*out_)[name] = field;
            return;
        }
        visited_.insert(name);
        auto it = in_->find(name);
        if (it == in_->end()) return;
        try {
            field = it->template get<T>();
        } catch (const nlohmann::json::exception& e) {
            throw FieldError(std::string("field '") + name + "': " + Strip(e.what()));
        }
    }

    template <class T>
    void operator()(const char* name, Ref<T>& field) {
        if (!reading_) {
            T* target = field.get();
            (*out_)[name] =
                target && resolver_ ? Json(resolver_->PathOf(ObjectOf(*target))) : Json();
            return;
        }
        visited_.insert(name);
        auto it = in_->find(name);
        if (it == in_->end() || it->is_null()) return;
        if (!it->is_string())
            throw FieldError(std::string("field '") + name + "': expected an object path");
        std::string path = it->template get<std::string>();
        Ref<T>* slot = &field;
        pending_.push_back([res = resolver_, slot, path, name = std::string(name)] {
            *slot = ResolveAs<T>(res, name, path);
        });
    }

    template <class T>
    void operator()(const char* name, std::vector<Ref<T>>& field) {
        if (!reading_) {
            Json list = Json::array();
            for (auto& r : field)
                list.push_back(r && resolver_ ? Json(resolver_->PathOf(ObjectOf(*r.get())))
                                              : Json());
            (*out_)[name] = list;
            return;
        }
        visited_.insert(name);
        auto it = in_->find(name);
        if (it == in_->end()) return;
        if (!it->is_array())
            throw FieldError(std::string("field '") + name + "': expected a list of object paths");
        field.assign(it->size(), Ref<T>());
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            if (e.is_null()) continue;
            if (!e.is_string())
                throw FieldError(std::string("field '") + name + "': expected an object path");
            std::vector<Ref<T>>* list = &field;
            pending_.push_back(
                [res = resolver_, list, i, path = e.get<std::string>(), name = std::string(name)] {
                    (*list)[i] = ResolveAs<T>(res, name, path);
                });
        }
    }

    // Keys present in the JSON that no field took: almost always a typo in the data.
    std::vector<std::string> UnknownKeys() const {
        std::vector<std::string> out;
        if (reading_ && in_->is_object())
            for (auto& [key, value] : in_->items())
                if (!visited_.count(key)) out.push_back(key);
        return out;
    }

    // Runs the queued reference look-ups; throws FieldError naming the field on failure.
    std::vector<std::function<void()>> TakePending() { return std::move(pending_); }

private:
    static std::string Strip(const char* what) {
        std::string s = what;
        if (auto p = s.find("] "); p != std::string::npos) s = s.substr(p + 2);
        return s;
    }
    template <class T>
    static const SceneObject& ObjectOf(const T& target) {
        if constexpr (std::is_base_of_v<SceneObject, T>)
            return target;
        else
            return target.gameObject();
    }
    template <class T>
    static Ref<T> ResolveAs(const ObjectResolver* resolver, const std::string& name,
                            const std::string& path) {
        SceneObject* object = resolver ? resolver->Resolve(path) : nullptr;
        if (!object) throw FieldError("field '" + name + "': no object at path '" + path + "'");
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            return Ref<T>(static_cast<T*>(object));
        } else {
            T* c = object->GetComponent<T>();
            if (!c)
                throw FieldError("field '" + name + "': object '" + path + "' lacks the component");
            return Ref<T>(c);
        }
    }

    bool reading_;
    const Json* in_ = nullptr;
    Json* out_ = nullptr;
    const ObjectResolver* resolver_;
    std::set<std::string, std::less<>> visited_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
