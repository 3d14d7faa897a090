/*
 * Adds an "offline" command to the script driver that creates a character in the local store or
 * logs the names of those there. The handler picks the action from the first argument and returns
 * a step: an empty one on success, a failed one with a message otherwise.
 */
#include "game/app/offline_script_commands.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text/guid.h"
#include "engine/core/text/number_text.h"
#include "engine/runner/script.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

namespace {

using Args = std::vector<std::string>;

engine::ScriptStep Create(const Args& a) {
    int scene = 0;
    if (a.size() == 3) {
        // Checked before anything is created, so a malformed scene number leaves the store
        // untouched.
        const auto parsed = engine::NumberText::ParseInt32(a[2]);
        if (!parsed)
            return engine::ScriptStep::Fail("offline create: scene '" + a[2] + "' is no number");
        scene = *parsed;
    }
    CharacterCreation creation;
    creation.guid = engine::Guid::NewGuid().ToString();
    creation.name = a[1];
    creation.wrapperData = "0_0_0";
    creation.equiped.assign(13, "-1");
    creation.characteristics = {1, 1, 1, 1, 1, 1, 1, 1};
    OfflineStore& store = PlayerEntity::LocalData();
    if (!store.CreateCharacter(creation))
        return engine::ScriptStep::Fail("offline create: '" + a[1] + "' was refused");
    // The position is filed under the new GUID, so this follows the creation; the save comes last
    // to include both.
    store.Position(creation.guid, scene, "0;0;0");
    if (!PlayerEntity::SavePlayerLocalData())
        return engine::ScriptStep::Fail("offline create: the offline record could not be saved");
    engine::Log::Info("offline: created " + a[1]);
    return {};
}

engine::ScriptStep Characters() {
    const CharacterListing list = PlayerEntity::LocalData().UploadCharList();
    std::string names;
    for (const std::string& n : list.names) names += (names.empty() ? "" : ", ") + n;
    engine::Log::Info("offline: " + std::to_string(list.names.size()) + " characters: " + names);
    return {};
}

}  // namespace

void RegisterOfflineScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register("offline", 1, 3, [](const Args& a) -> engine::ScriptStep {
        // Create reads a[1], so "offline create" without a name goes to the failure below, as does
        // "characters" with a further argument.
        if (a[0] == "create" && a.size() >= 2) return Create(a);
        if (a[0] == "characters" && a.size() == 1) return Characters();
        return engine::ScriptStep::Fail("unknown offline command '" + a[0] + "'");
    });
}

}  // namespace tharnvale
