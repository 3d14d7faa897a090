/*
 * Lets a script request game states and teleports, and check the state, the scene and the player.
 * A handler returns an empty step when satisfied, or a failure with its text. The requests return
 * without waiting for their effect, so a script has to check for the outcome in a later step. The
 * expect-player command branches on its first word, and CheckExpectPlayer judges its words both
 * through the driver and again when the step runs.
 */
#include "game/app/state_script_commands.h"

#include <charconv>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/runner/script.h"
#include "game/app/app_helper.h"
#include "game/app/game_state.h"
#include "game/app/game_state_loader.h"
#include "game/app/game_state_switcher.h"
#include "game/app/states/state_services.h"
#include "game/camera_input/camera_processor.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/player/main_character_entity.h"
#include "game/characters/world_entry/world_entry.h"
#include "game/characters/world_entry/world_entry_ports.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

using engine::ScriptStep;
using Args = std::vector<std::string>;

namespace {

constexpr float kDefaultNearRadius = 0.5f;

// Tries the enum values from 0 up to kGameStateCount, so they must stay contiguous from 0. The
// match is exact, including case, and an unknown name gives no value.
std::optional<GameStates> StateNamed(const std::string& name) {
    for (int i = 0; i < kGameStateCount; ++i)
        if (GameStateName(static_cast<GameStates>(i)) == name) return static_cast<GameStates>(i);
    return std::nullopt;
}

std::string Text(const engine::Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

// A name that belongs to no state fails with its own message, so a misspelt script is not mistaken
// for a game in the wrong state.
ScriptStep ExpectState(const Args& a) {
    const std::optional<GameStates> wanted = StateNamed(a[0]);
    if (!wanted) return ScriptStep::Fail("expect-state: no game state is named '" + a[0] + "'");
    if (a.size() > 1 && a[1] != "loaded")
        return ScriptStep::Fail("expect-state: the second word must be 'loaded', not '" + a[1] +
                                "'");
    GameStateSwitcher* switcher = GameStateSwitcher::instance();
    const std::shared_ptr<GameState> current = switcher ? switcher->currentState() : nullptr;
    const std::string seen = current ? std::string(current->VoidByState()) : "no state";
    if (seen != a[0]) return ScriptStep::Fail("expected game state " + a[0] + ", saw " + seen);
    if (a.size() > 1) {
        // The current state's name has matched by now, so the switcher exists. A completed load is
        // not enough: with another state pending, the current one is about to be left and does not
        // count as loaded.
        const auto& loader = switcher->gameStateLoader();
        if (!loader || !loader->completed() || switcher->pendingState())
            return ScriptStep::Fail("expected game state " + a[0] +
                                    " loaded, saw it still loading");
    }
    return {};
}

// Compares plain text, so a misspelt scene name fails just like a scene that is not active.
ScriptStep ExpectScene(engine::Engine& engine, const Args& a) {
    const std::string& seen = engine.scenes().activeScene();
    if (seen != a[0]) return ScriptStep::Fail("expected scene " + a[0] + ", saw " + seen);
    return {};
}

ScriptStep RequestState(const Args& a) {
    const std::optional<GameStates> wanted = StateNamed(a[0]);
    if (!wanted) return ScriptStep::Fail("request-state: no game state is named '" + a[0] + "'");
    if (a.size() > 1 && a[1] != "force")
        return ScriptStep::Fail("request-state: the second word must be 'force', not '" + a[1] +
                                "'");
    // The second word can only be "force" here, so its presence alone sets the flag.
    Singleton<AppHelper>::Current().AddNextState(*wanted, a.size() > 1);
    return {};
}

ScriptStep Teleport(const Args& a) {
    int key = 0;
    const std::string& word = a[0];
    // The whole word has to be a number in int range: "12a" stops at the "a" and fails, as do an
    // empty word and "+3", while "-3" is read as a key.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), key);
    if (ec != std::errc{} || end != word.data() + word.size())
        return ScriptStep::Fail("teleport: '" + word + "' is not a check-point key");
    states::World().CurrentTeleport(key);
    return {};
}

// The player's character; where there is none, the body the camera follows in its place.
engine::Transform* PlayerBody() {
    if (engine::Transform* root = WorldEntryLinks::Characters().MainCharacterRoot()) return root;
    const CameraProccesor* camera = engine::FindFirst<CameraProccesor>(true);
    return camera ? camera->followTarget() : nullptr;
}

// The lock target and every object above it: a lock collider sits on a child of its
// character, so either name names the lock. A body from the pool carries its template's
// name, so a character's lock is also named by the id of the body's owner.
bool Names(const engine::SceneObject& target, const std::string& id) {
    for (const engine::Transform* t = &target.transform(); t; t = t->parent())
        if (t->gameObject().name() == id) return true;
    const auto* body = target.GetComponentInParent<EntityWrapper>();
    // The empty check keeps a body without an owner from matching an empty id.
    return body && !body->OwnerGUID.empty() && body->OwnerGUID == id;
}

// What a failed lock check saw: the target's name, and its body's owner where it has one.
std::string Seen(const engine::SceneObject* target) {
    if (!target) return "none";
    const auto* body = target->GetComponentInParent<EntityWrapper>();
    if (!body || body->OwnerGUID.empty()) return target->name();
    return target->name() + " of " + body->OwnerGUID;
}

ScriptStep ExpectPlayerLock(const Args& a) {
    // CheckExpectPlayer lets "lock" through with two or more words, so a surplus word is caught
    // here.
    if (a.size() != 2) return ScriptStep::Fail("expect-player lock takes one ID or none");
    const CameraProccesor* camera = engine::FindFirst<CameraProccesor>(true);
    // Without a camera there is no target, which reads the same as a camera locked on nothing:
    // "lock none" passes in both cases.
    const engine::SceneObject* target = camera ? camera->lockTarget() : nullptr;
    const std::string seen = Seen(target);
    if (a[1] == "none") {
        if (target) return ScriptStep::Fail("expected the player locked on nothing, saw " + seen);
        return {};
    }
    if (!target || !Names(*target, a[1]))
        return ScriptStep::Fail("expected the player locked on " + a[1] + ", saw " + seen);
    return {};
}

ScriptStep ExpectPlayerShield(const Args& a) {
    const CharacterEntity* character =
        Singleton<EntityManager>::Current().GetCharacterEntity(PlayerEntity::MainCharacterGUID());
    if (!character)
        return ScriptStep::Fail("expected the player's shield " + a[1] +
                                ", saw no player character");
    // The flag is turned into the script's own words, and CheckExpectPlayer has already limited
    // a[1] to these two, so a plain comparison decides.
    const std::string seen = character->InfoComponent.ShieldBlock ? "on" : "off";
    if (seen != a[1])
        return ScriptStep::Fail("expected the player's shield " + a[1] + ", saw it " + seen);
    return {};
}

// Dead from the first death signal on (a fall's 0.4 s included) until it rises.
ScriptStep ExpectPlayerLife(const std::string& wanted) {
    const CharacterEntity* character =
        Singleton<EntityManager>::Current().GetCharacterEntity(PlayerEntity::MainCharacterGUID());
    if (!character)
        return ScriptStep::Fail("expected the player " + wanted + ", saw no player character");
    const auto* player = dynamic_cast<const MainCharacterEntity*>(character);
    // Dying() exists only on the main character's type; for a character of another type the plain
    // dead flag decides.
    const bool dying = player ? player->Dying() : character->dead;
    const std::string seen = dying ? "dead" : "alive";
    if (seen != wanted)
        return ScriptStep::Fail("expected the player " + wanted + ", saw it " + seen);
    return {};
}

// What the words after expect-player can be judged by alone.
std::string CheckExpectPlayer(const Args& a) {
    if (a[0] == "alive" || a[0] == "dead") {
        if (a.size() != 1) return "expect-player " + a[0] + " takes no more words";
        return {};
    }
    if (a.size() < 2) return "expect-player " + a[0] + " takes more words";
    // The rest is left to the step itself: "near 1 2" passes here and fails for its missing
    // coordinate when it runs.
    if (a[0] == "near" || a[0] == "lock") return {};
    if (a[0] == "shield") {
        if (a.size() != 2 || (a[1] != "on" && a[1] != "off"))
            return "expect-player shield takes on or off";
        return {};
    }
    return "expect-player: the first word must be 'near', 'lock', 'shield', 'alive' or 'dead', "
           "not '" +
           a[0] + "'";
}

ScriptStep ExpectPlayer(const Args& a) {
    // Has to come first: the branches below read a[1] without looking at the count.
    if (const std::string error = CheckExpectPlayer(a); !error.empty())
        return ScriptStep::Fail(error);
    if (a[0] == "alive" || a[0] == "dead") return ExpectPlayerLife(a[0]);
    if (a[0] == "lock") return ExpectPlayerLock(a);
    if (a[0] == "shield") return ExpectPlayerShield(a);
    if (a.size() < 4) return ScriptStep::Fail("expect-player near takes X Y Z and an optional R");
    // One slot each for X, Y, Z and R. The registration allows five words, the first being "near",
    // so the index stays within 0 to 3.
    std::optional<float> coordinates[4];
    for (size_t i = 1; i < a.size(); ++i) {
        coordinates[i - 1] = engine::ScriptNumber(a[i]);
        if (!coordinates[i - 1])
            return ScriptStep::Fail("expect-player: '" + a[i] + "' is not a number");
    }
    // At least four words were present and each one parsed, so the first three slots are filled.
    // "near 1 0 2 3" gives the point (1, 0, 2) and radius 3; without the last word the radius is
    // 0.5.
    const engine::Vector3 wanted{*coordinates[0], *coordinates[1], *coordinates[2]};
    const float radius = coordinates[3].value_or(kDefaultNearRadius);
    engine::Transform* root = PlayerBody();
    if (!root)
        return ScriptStep::Fail("expected the player near " + Text(wanted) +
                                ", saw no player character");
    const engine::Vector3 seen = root->position();
    // Height counts too, and a distance equal to the radius passes. With the default radius, a
    // player 0.6 straight above the point fails.
    if (engine::Vector3::Distance(seen, wanted) > radius)
        return ScriptStep::Fail("expected the player within " + std::to_string(radius) + " of " +
                                Text(wanted) + ", saw it at " + Text(seen));
    return {};
}

}  // namespace

void RegisterStateScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    // An engine without a script driver simply gets no commands.
    if (!driver) return;
    driver->Register("expect-state", 1, 2, ExpectState);
    driver->Register("expect-scene", 1, 1,
                     [&engine](const Args& a) { return ExpectScene(engine, a); });
    driver->Register("request-state", 1, 2, RequestState);
    driver->Register("teleport", 1, 1, Teleport);
    // The upper bound of five protects the four-slot array in ExpectPlayer; raising it means
    // enlarging that array.
    driver->Register("expect-player", 1, 5, ExpectPlayer, CheckExpectPlayer);
}

}  // namespace tharnvale
