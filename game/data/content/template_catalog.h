#pragma once
// What the content check needs to know about the object templates in assets/templates.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace tharnvale {

class TemplateCatalog {
public:
    virtual ~TemplateCatalog() = default;
    virtual bool Exists(std::string_view name) const = 0;
    // The ID on the SubjectEntity at the template's root; nullopt for a template that is
    // missing, malformed or has none.
    virtual std::optional<int> PoolId(std::string_view name) const = 0;
};

// Builds each template once, out of play, to read it.
class EngineTemplateCatalog : public TemplateCatalog {
public:
    explicit EngineTemplateCatalog(engine::Engine& engine) : engine_(engine) {}
    bool Exists(std::string_view name) const override;
    std::optional<int> PoolId(std::string_view name) const override;

private:
    engine::Engine& engine_;
    mutable std::map<std::string, std::optional<int>, std::less<>> ids_;
};

}  // namespace tharnvale
