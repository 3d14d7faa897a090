#pragma once
// What the content check needs to know about the assets beside the data files: the object
// templates in assets/templates and the sound clips of the sound output.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace tharnvale {

class AssetCatalog {
public:
    virtual ~AssetCatalog() = default;
    virtual bool TemplateExists(std::string_view name) const = 0;
    // The ID on the SubjectEntity at the template's root; nullopt for a template that is
    // missing, malformed or has none.
    virtual std::optional<int> PoolId(std::string_view name) const = 0;
    // Why the template does not build (a link to an object it lacks, a malformed field);
    // empty when it builds or the catalog cannot tell.
    virtual std::string BuildError(std::string_view) const { return {}; }
    virtual bool SoundExists(std::string_view key) const = 0;
};

// Asks the running engine; each template is built once, out of play, to read it.
class EngineAssetCatalog : public AssetCatalog {
public:
    explicit EngineAssetCatalog(engine::Engine& engine) : engine_(engine) {}
    bool TemplateExists(std::string_view name) const override;
    std::optional<int> PoolId(std::string_view name) const override;
    std::string BuildError(std::string_view name) const override;
    bool SoundExists(std::string_view key) const override;

private:
    std::string Rebuild(std::string_view name, engine::SceneObject& holder) const;

    engine::Engine& engine_;
    mutable std::map<std::string, std::optional<int>, std::less<>> ids_;
    mutable std::map<std::string, std::string, std::less<>> errors_;
};

}  // namespace tharnvale
