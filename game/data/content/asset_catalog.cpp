/*
 * Answers questions about templates and sounds from the running engine. Existence tests go
 * straight to the scene and audio systems, while a template's pool id is read from a trial
 * instance under a temporary holder and then remembered. The build errors are gathered on the same
 * pass.
 */
#include "game/data/content/asset_catalog.h"

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "game/data/pool/subject_entity.h"

namespace tharnvale {

bool EngineAssetCatalog::TemplateExists(std::string_view name) const {
    return engine_.scenes().TemplateExists(name);
}

std::optional<int> EngineAssetCatalog::PoolId(std::string_view name) const {
    auto cached = ids_.find(name);
    if (cached != ids_.end()) return cached->second;
    std::optional<int> id;
    if (TemplateExists(name)) {
        // Under an inactive holder the template's hooks never run.
        engine::SceneObject& holder = engine_.CreateObject("(template check)");
        holder.SetActive(false);
        if (engine::SceneObject* built = engine_.scenes().Instantiate(name, &holder.transform())) {
            if (auto* entity = built->GetComponent<SubjectEntity>()) id = entity->ID;
        } else {
            // The first attempt yields only a null, so the build is repeated to get a message,
            // while the holder still exists.
            errors_.emplace(std::string(name), Rebuild(name, holder));
        }
        engine_.DestroyImmediate(&holder);
    }
    // An empty result is cached as well, so a missing or broken template is not built again on
    // later queries.
    ids_.emplace(std::string(name), id);
    return id;
}

std::string EngineAssetCatalog::BuildError(std::string_view name) const {
    // Called for its side effect: it fills errors_ if this name has not been tried yet.
    PoolId(name);
    auto it = errors_.find(name);
    return it == errors_.end() ? std::string() : it->second;
}

// Builds a template that failed once more, for the words of its failure.
std::string EngineAssetCatalog::Rebuild(std::string_view name, engine::SceneObject& holder) const {
    const std::string source = "templates/" + std::string(name) + ".json";
    std::string error;
    const std::optional<engine::Json> json = engine_.assets().ReadJson(source, &error);
    if (!json) return error;
    if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array() ||
        (*json)["objects"].size() != 1)
        return source + ": not a template";
    engine_.scenes().BuildTemplate((*json)["objects"][0], source, &holder.transform(), &error);
    return error;
}

bool EngineAssetCatalog::SoundExists(std::string_view key) const {
    return engine_.System<engine::Audio>().library().Find(key) != nullptr;
}

}  // namespace tharnvale
