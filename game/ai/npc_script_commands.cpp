#include "game/ai/npc_script_commands.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runner/script.h"
#include "game/ai/ai_entity.h"
#include "game/ai/states/peaceful_states.h"
#include "game/characters/entity/entity_manager.h"

namespace tharnvale {
namespace {

using engine::ScriptStep;
using Args = std::vector<std::string>;

AIEntity* Npc(const std::string& id) {
    return dynamic_cast<AIEntity*>(Singleton<EntityManager>::Current().GetCharacterEntity(id));
}

std::optional<int> Whole(const std::string& word) {
    const std::optional<float> n = engine::ScriptNumber(word);
    if (!n || std::floor(*n) != *n) return std::nullopt;
    return static_cast<int>(*n);
}

std::string StateName(const AIEntity& npc) {
    const AIBehaviour* model = npc.AI_Behaviour.get();
    if (!model || model->CurrentNumericState < 0) return "none";
    if (model->CurrentNumericState == 0) return "combat";
    if (dynamic_cast<const AIState_Patrol*>(model->CurrentState())) return "patrol";
    if (dynamic_cast<const AIState_GetBack*>(model->CurrentState())) return "home";
    return "state " + std::to_string(model->CurrentNumericState);
}

std::string CheckNpc(const Args& a) {
    const std::string& what = a[0];
    if (what == "spawn") {
        if (a.size() != 4 || !engine::ScriptNumber(a[2]) || !engine::ScriptNumber(a[3]))
            return "npc spawn KEY X Z";
    } else if (what == "hit") {
        if (a.size() < 3 || a.size() > 4 || !Whole(a[2])) return "npc hit ID DAMAGE [FROM]";
    } else if (what == "kill") {
        if (a.size() != 2) return "npc kill ID";
    } else {
        return "npc: no command '" + what + "' (spawn, hit, kill)";
    }
    return {};
}

ScriptStep RunNpc(const Args& a) {
    const std::string& what = a[0];
    EntityManager& manager = Singleton<EntityManager>::Current();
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
        const std::string from = a.size() > 3 ? a[3] : npc->PlayerGUID();
        npc->GettedDamage(from, *Whole(a[2]), 0, {});
    } else {
        npc->ExecuteDeath();
    }
    return {};
}

std::string CheckExpect(const Args& a) {
    const std::string& what = a[1];
    const std::string& v = a[2];
    if (what == "state") {
        if (v != "combat" && v != "patrol" && v != "home" && v != "none")
            return "expect-npc: state is combat, patrol, home or none, not '" + v + "'";
    } else if (what == "alive") {
        if (v != "true" && v != "false") return "expect-npc: alive is true or false";
    } else if (what == "hp") {
        if (!Whole(v)) return "expect-npc: hp is a whole number";
    } else if (what == "home") {
        if (v != "yes" && v != "no") return "expect-npc: home is yes or no";
    } else {
        return "expect-npc: no property '" + what + "' (state, alive, hp, home)";
    }
    return {};
}

ScriptStep RunExpect(const Args& a) {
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
    } else {
        const engine::Transform* body = npc->BodyRoot();
        const bool home = body && (body->position() - npc->_spawnPoint).sqrMagnitude() <
                                      AIState_GetBack::kHome;
        seen = home ? "yes" : "no";
    }
    if (seen != a[2])
        return ScriptStep::Fail("expected npc " + a[0] + " " + what + " " + a[2] + ", saw " + seen);
    return {};
}

}  // namespace

void RegisterNpcScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register("npc", 2, 4, RunNpc, CheckNpc);
    driver->Register("expect-npc", 3, 3, RunExpect, CheckExpect);
}

}  // namespace tharnvale
