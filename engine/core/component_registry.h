#pragma once
// Type names of components that scenes and templates may create, with their factories.
//
//   class Spinner : public Component { ... void VisitFields(FieldVisitor& v) override; };
//   ENGINE_COMPONENT(Spinner)      // in the .cpp, at namespace scope

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static bool Register(std::string name, std::type_index type, Factory factory);
    // Null when no component has that name.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static const char* NameOf(const Component& component);
    static std::vector<std::string> Names();
};

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        ComponentRegistry::Register(name, std::type_index(typeid(T)),
                                    [] { return std::unique_ptr<Component>(new T()); });
    }
};

}  // namespace engine

#define ENGINE_COMPONENT_CONCAT2(a, b) a##b
#define ENGINE_COMPONENT_CONCAT(a, b) ENGINE_COMPONENT_CONCAT2(a, b)
#define ENGINE_COMPONENT(Type)                                                                   \
    static const ::engine::ComponentRegistrar<Type> ENGINE_COMPONENT_CONCAT(componentRegistrar_, \
                                                                            __LINE__)(#Type)
