#include "game/data/content/asset_catalog.h"

#include "engine/audio/audio.h"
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
        if (engine::SceneObject* built = engine_.scenes().Instantiate(name, &holder.transform()))
            if (auto* entity = built->GetComponent<SubjectEntity>()) id = entity->ID;
        engine_.DestroyImmediate(&holder);
    }
    ids_.emplace(std::string(name), id);
    return id;
}

bool EngineAssetCatalog::SoundExists(std::string_view key) const {
    return engine_.System<engine::Audio>().library().Find(key) != nullptr;
}

}  // namespace tharnvale
