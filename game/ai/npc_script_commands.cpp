/*
 * Adds the script commands npc, expect-npc and boss-fight to the engine's script driver. For the
 * first two, a check function vets the words and answers with an error text, or an empty one when
 * they are well formed; the run function reads the same words by index and dereferences parsed
 * numbers without testing them, so the two must change together. Characters are found by id in the
 * current EntityManager. An expectation either compares a value once or hands back a step with a
 * condition, a limit in real seconds and a failure text.
 */
#include "game/ai/npc_script_commands.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runner/script.h"
#include "game/ai/ai_entity.h"
#include "game/ai/states/peaceful_states.h"
#include "game/characters/demo/character_content.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/static_info/character_static_info.h"
#include "game/progression/player_entity.h"

namespace tharnvale {
namespace {

using engine::ScriptStep;
using Args = std::vector<std::string>;

// The cast turns an id that belongs to another kind of character, such as the player's body, into
// null, so callers treat it like an unknown id.
AIEntity* Npc(const std::string& id) {
    return dynamic_cast<AIEntity*>(Singleton<EntityManager>::Current().GetCharacterEntity(id));
}

// Numbers are parsed as float, so "7" gives 7 and "2.5" gives none; above 16777216 neighbouring
// whole numbers can no longer be told apart.
std::optional<int> Whole(const std::string& word) {
    const std::optional<float> n = engine::ScriptNumber(word);
    if (!n || std::floor(*n) != *n) return std::nullopt;
    return static_cast<int>(*n);
}

// Index 0 is called combat whatever its type. A higher index is named by the type of the current
// state, and one that is neither patrol nor going back reads as its number, such as "state 3". A
// missing brain or a negative index is tested first and reads as none.
std::string StateName(const AIEntity& npc) {
    const AIBehaviour* model = npc.AI_Behaviour.get();
    if (!model || model->CurrentNumericState < 0) return "none";
    if (model->CurrentNumericState == 0) return "combat";
    if (dynamic_cast<const AIState_Patrol*>(model->CurrentState())) return "patrol";
    if (dynamic_cast<const AIState_GetBack*>(model->CurrentState())) return "home";
    return "state " + std::to_string(model->CurrentNumericState);
}

// An empty text means the words are accepted. Sizes count the subcommand but not the word npc, so
// spawn KEY X Z is four words.
std::string CheckNpc(const Args& a) {
    const std::string& what = a[0];
    if (what == "spawn") {
        if (a.size() != 4 || !engine::ScriptNumber(a[2]) || !engine::ScriptNumber(a[3]))
            return "npc spawn KEY X Z";
    } else if (what == "hit") {
        if (a.size() < 3 || a.size() > 4 || !Whole(a[2])) return "npc hit ID DAMAGE [FROM]";
    } else if (what == "kill") {
        if (a.size() != 2) return "npc kill ID";
    } else if (what == "player") {
        if (a.size() != 4 || !engine::ScriptNumber(a[1]) || !engine::ScriptNumber(a[2]) ||
            !engine::ScriptNumber(a[3]))
            return "npc player X Y Z";
    } else if (what == "stream") {
        if (a.size() != 2 || !Whole(a[1])) return "npc stream BUILD";
    } else {
        return "npc: no command '" + what + "' (spawn, hit, kill, player, stream)";
    }
    return {};
}

// The player's character as the NPCs see it: a body under the current character's id,
// placed (or moved) there; the streaming follows it.
ScriptStep PlacePlayer(engine::Engine& engine, const engine::Vector3& at) {
    const std::string& id = PlayerEntity::MainCharacterGUID();
    if (id.empty()) return ScriptStep::Fail("npc player: no player character (player enter first)");
    EntityManager& manager = Singleton<EntityManager>::Current();
    CharacterEntity* c = manager.GetCharacterEntity(id);
    // A body is made only when none stands under the id; a new and an existing one are then both
    // moved to the point below.
    if (!c) {
        if (!EnsureCharacterContent(engine)) return ScriptStep::Fail("no character content");
        std::optional<CharacterWrapperData> look = CharacterStaticInfo::GetPreset(0, 0);
        if (!look) return ScriptStep::Fail("npc player: no appearance preset");
        c = manager.CreateControlledEntities<CharacterEntity>(
            id, std::make_shared<CharacterWrapperData>(*look));
        if (!c) return ScriptStep::Fail("npc player: the id " + id + " is taken");
        c->InfoComponent.GUID = id;
        c->SetSide(true);
        c->SkinComponent->SetOnCharWrapperOwnerGUID(id);
        c->ExecuteRessurection(true);
    }
    if (c->MovementComponent) c->MovementComponent->ForceSetPosition(at);
    manager.SetTrackingPoint(c->BodyRoot());
    engine::Log::Info("npc: player at " + std::to_string(static_cast<int>(std::lround(at.x))) +
                      " " + std::to_string(static_cast<int>(std::lround(at.z))));
    return {};
}

// player and stream are handled before the lookup because their second word is a number, and spawn
// because its second word is a template key. What is left, hit and kill, needs an NPC that already
// exists.
ScriptStep RunNpc(engine::Engine& engine, const Args& a) {
    const std::string& what = a[0];
    EntityManager& manager = Singleton<EntityManager>::Current();
    if (what == "player")
        return PlacePlayer(engine, {*engine::ScriptNumber(a[1]), *engine::ScriptNumber(a[2]),
                                    *engine::ScriptNumber(a[3])});
    if (what == "stream") {
        manager.SetEntitiesTracking(*Whole(a[1]));
        engine::Log::Info("npc: streaming build " + a[1]);
        return {};
    }
    if (what == "spawn") {
        const engine::Vector3 at{*engine::ScriptNumber(a[2]), 0, *engine::ScriptNumber(a[3])};
        auto* npc = dynamic_cast<AIEntity*>(manager.CreateMob(a[1], at, {}));
        if (!npc) return ScriptStep::Fail("npc spawn: no NPC of template " + a[1]);
        npc->ExecuteRessurection(true);
        engine::Log::Info("npc: spawned " + npc->InfoComponent.GUID);
        return {};
    }
    AIEntity* npc = Npc(a[1]);
    if (!npc) return ScriptStep::Fail("npc " + what + ": no NPC " + a[1]);
    if (what == "hit") {
        // Without FROM the hit counts as the player's, under the id the NPC itself gives for the
        // player.
        const std::string from = a.size() > 3 ? a[3] : npc->PlayerGUID();
        npc->GettedDamage(from, *Whole(a[2]), 0, {});
    } else {
        npc->ExecuteDeath();
    }
    return {};
}

// The words are the id, the property and then its value or wait; the registered minimum of three
// makes a[1] and a[2] readable. Properties that can wait return from their own branch once their
// length and seconds are checked, while alive, hp, home and stage fall through to the common
// length test at the end.
std::string CheckExpect(const Args& a) {
    const std::string& what = a[1];
    const std::string& v = a[2];
    if (what == "state") {
        if (v != "combat" && v != "patrol" && v != "home" && v != "none")
            return "expect-npc: state is combat, patrol, home or none, not '" + v + "'";
        // Three words compare at once, five wait; RunExpect chooses by the same count.
        if (a.size() == 3) return {};
        if (a.size() != 5 || a[3] != "within" || !engine::ScriptNumber(a[4]) ||
            *engine::ScriptNumber(a[4]) <= 0)
            return "expect-npc ID state STATE [within SECONDS]";
        return {};
    } else if (what == "alive") {
        if (v != "true" && v != "false") return "expect-npc: alive is true or false";
    } else if (what == "hp") {
        if (!Whole(v)) return "expect-npc: hp is a whole number";
    } else if (what == "home") {
        if (v != "yes" && v != "no") return "expect-npc: home is yes or no";
    } else if (what == "stage") {
        if (!Whole(v)) return "expect-npc: stage is a whole number";
    } else if (what == "hurt") {
        // expect-npc ID hurt within S
        if (a.size() != 4 || a[2] != "within" || !engine::ScriptNumber(a[3]) ||
            *engine::ScriptNumber(a[3]) <= 0)
            return "expect-npc ID hurt within SECONDS";
        return {};
    } else if (what == "near") {
        // expect-npc ID near X Y Z R within S
        bool numbers = a.size() == 8 && a[6] == "within";
        // Words 2 to 5 are X, Y, Z and R, word 6 is "within" and is skipped, word 7 is the
        // seconds. The count is tested first, so no index runs past the end.
        for (size_t i = 2; numbers && i < 8; ++i)
            if (i != 6 && !engine::ScriptNumber(a[i])) numbers = false;
        if (!numbers || *engine::ScriptNumber(a[5]) <= 0 || *engine::ScriptNumber(a[7]) <= 0)
            return "expect-npc ID near X Y Z R within SECONDS";
        return {};
    } else if (what == "owner") {
        if (v != "self" && v != "other" && v != "none")
            return "expect-npc: owner is self, other or none";
        if (a.size() != 5 || a[3] != "within" || !engine::ScriptNumber(a[4]) ||
            *engine::ScriptNumber(a[4]) <= 0)
            return "expect-npc ID owner self|other|none within SECONDS";
        return {};
    } else {
        return "expect-npc: no property '" + what +
               "' (state, alive, hp, home, stage, owner, hurt, near)";
    }
    if (a.size() != 3) return "expect-npc: only state, owner, hurt and near wait (within S)";
    return {};
}

// `expect-npc ID WHAT VALUE within S`: waits, in real time, until `read` of the NPC gives
// VALUE. The NPC may also be made meanwhile.
ScriptStep WaitForNpcValue(const Args& a, std::string (*read)(const AIEntity&)) {
    // The condition runs after this function has returned, so it captures copies, and it looks the
    // NPC up anew each time instead of keeping a pointer that the NPC might not outlast.
    const std::string id = a[0];
    const std::string want = a[2];
    ScriptStep step;
    step.until = [id, want, read] {
        const AIEntity* npc = Npc(id);
        return npc && read(*npc) == want;
    };
    step.untilRealSeconds = *engine::ScriptNumber(a[4]);
    step.untilFailure = "expected npc " + id + " " + a[1] + " " + want + " within " + a[4] + " s";
    return step;
}

// Ownership moves as the other peers answer: this peer's, another's, or nobody's.
ScriptStep RunExpectOwner(const Args& a) {
    return WaitForNpcValue(a, [](const AIEntity& npc) { return npc.NetOwnerName(); });
}

// A hit seen here, struck here or told by the owner: the NPC's health below its maximum.
ScriptStep RunExpectHurt(const Args& a) {
    const std::string id = a[0];
    ScriptStep step;
    step.until = [id] {
        AIEntity* npc = Npc(id);
        if (!npc) return false;
        const BaseTickElement& hp = npc->StatComponent.Hp();
        return hp.Current() < hp.Max();
    };
    // The seconds are word 3 here, since hurt takes no value before "within".
    step.untilRealSeconds = *engine::ScriptNumber(a[3]);
    step.untilFailure = "expected npc " + id + " hurt within " + a[3] + " s";
    return step;
}

// The NPC's body, as this peer sees it (a replica where its stream puts it), within R of
// the point: a player waits for it to come within reach before striking.
ScriptStep RunExpectNear(const Args& a) {
    const std::string id = a[0];
    const engine::Vector3 at{*engine::ScriptNumber(a[2]), *engine::ScriptNumber(a[3]),
                             *engine::ScriptNumber(a[4])};
    const float r = *engine::ScriptNumber(a[5]);
    ScriptStep step;
    step.until = [id, at, r] {
        const AIEntity* npc = Npc(id);
        const engine::Transform* body = npc ? npc->BodyRoot() : nullptr;
        // Squares are compared, so no root is taken: with R 5 a body passes up to a squared
        // distance of 25, the edge included. Without an NPC or a body the wait goes on.
        return body && (body->position() - at).sqrMagnitude() <= r * r;
    };
    step.untilRealSeconds = *engine::ScriptNumber(a[7]);
    step.untilFailure = "expected npc " + id + " near " + a[2] + " " + a[3] + " " + a[4] +
                        " within " + a[5] + " in " + a[7] + " s";
    return step;
}

// A state the brain takes in its own time: an heir's NPC turns on its list's top once its
// brain runs here.
ScriptStep RunExpectState(const Args& a) {
    return WaitForNpcValue(a, StateName);
}

// The waiting forms return a step at once and need no NPC yet. The others look at the NPC now,
// turn the property into text and compare it exactly with the expected word, so a failure can show
// both.
ScriptStep RunExpect(const Args& a) {
    if (a[1] == "state" && a.size() == 5) return RunExpectState(a);
    if (a[1] == "owner") return RunExpectOwner(a);
    if (a[1] == "hurt") return RunExpectHurt(a);
    if (a[1] == "near") return RunExpectNear(a);
    AIEntity* npc = Npc(a[0]);
    if (!npc) return ScriptStep::Fail("expect-npc: no NPC " + a[0]);
    const std::string& what = a[1];
    std::string seen;
    if (what == "state") {
        seen = StateName(*npc);
    } else if (what == "alive") {
        seen = npc->dead ? "false" : "true";
    } else if (what == "hp") {
        seen = std::to_string(npc->StatComponent.Hp().Current());
    } else if (what == "stage") {
        const AIBehaviour* model = npc->AI_Behaviour.get();
        seen = std::to_string(model ? model->CurrentNumericState : -1);
    } else {
        const engine::Transform* body = npc->BodyRoot();
        // kHome is held against a squared distance, so it is a squared radius; a missing body
        // counts as not at home.
        const bool home =
            body && (body->position() - npc->_spawnPoint).sqrMagnitude() < AIState_GetBack::kHome;
        seen = home ? "yes" : "no";
    }
    if (seen != a[2])
        return ScriptStep::Fail("expected npc " + a[0] + " " + what + " " + a[2] + ", saw " + seen);
    return {};
}

// A boss's fight begins as its arena begins it: the brain on, the boss bar drawn.
ScriptStep RunBossFight(const Args& a) {
    // Both failures are tested before anything is switched on, so a failed call leaves the brain
    // and the bar as they were.
    AIEntity* npc = Npc(a[0]);
    if (!npc) return ScriptStep::Fail("boss-fight: no NPC " + a[0]);
    if (!npc->AI_Behaviour) return ScriptStep::Fail("boss-fight: " + a[0] + " has no brain");
    npc->Brain(true);
    npc->BeginDrawUIBAR();
    engine::Log::Info("boss-fight: " + a[0] + " fights");
    return {};
}

}  // namespace

// The npc handler keeps a reference to the engine, so the engine must outlive the driver's use of
// it. The two numbers in each registration are the least and most words after the command name;
// boss-fight has no check function, so only its count is vetted.
void RegisterNpcScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register(
        "npc", 2, 4, [&engine](const Args& a) { return RunNpc(engine, a); }, CheckNpc);
    driver->Register("expect-npc", 3, 8, RunExpect, CheckExpect);
    driver->Register("boss-fight", 1, 1, RunBossFight);
}

}  // namespace tharnvale
