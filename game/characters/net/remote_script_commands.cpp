/*
 * Adds the driver command that tests where another player's character stands. Checking and running
 * parse through the same Read, so both accept exactly the same forms. Run then either judges Seen
 * once or hands the driver a step whose condition asks Seen again until it holds. Seen looks the
 * character up anew on each call, so a character that joins or leaves during the wait is noticed.
 */
#include "game/characters/net/remote_script_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/text/number_text.h"
#include "engine/runner/script.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/net/net_character_entity.h"

namespace tharnvale {

namespace {

using Args = std::vector<std::string>;
using engine::NumberText;
using engine::ScriptStep;

// A `within` of 0, which also stands for an absent clause, means one look with no waiting.
struct Expectation {
    std::string who;
    engine::Vector3 point;
    float radius = 0;
    double within = 0;
};

std::optional<Expectation> Read(const Args& a, std::string* error) {
    const bool waits = a.size() == 8;
    // Seven arguments match neither form and are refused. The size is tested first, so a[1] and
    // a[6] are read only when they exist.
    if ((a.size() != 6 && !waits) || a[1] != "near" || (waits && a[6] != "within")) {
        *error = "expect-remote takes ID near X Y Z R [within S]";
        return std::nullopt;
    }
    Expectation e;
    e.who = a[0];
    const auto x = NumberText::ParseFloat(a[2]), y = NumberText::ParseFloat(a[3]),
               z = NumberText::ParseFloat(a[4]), r = NumberText::ParseFloat(a[5]);
    const auto s = waits ? NumberText::ParseDouble(a[7]) : std::optional<double>(0.0);
    if (!x || !y || !z || !r || *r < 0 || !s || *s < 0) {
        *error = "expect-remote: X Y Z R and S are numbers, R and S not negative";
        return std::nullopt;
    }
    e.point = {*x, *y, *z};
    e.radius = *r;
    e.within = *s;
    return e;
}

// The first match in the manager's order wins, so a nickname shared by two remote characters finds
// only one of them; a GUID is the sharper choice.
const NetCharacterEntity* Find(const std::string& who) {
    for (const CharacterEntity* c : Singleton<EntityManager>::Current().updatableEntities()) {
        const auto* remote = dynamic_cast<const NetCharacterEntity*>(c);
        if (remote &&
            (remote->InfoComponent.GUID == who || remote->InfoComponent.NickNameCharacter == who))
            return remote;
    }
    return nullptr;
}

// Empty when the expectation holds; else what was seen.
std::string Seen(const Expectation& e) {
    const NetCharacterEntity* remote = Find(e.who);
    if (!remote) return "no remote player " + e.who + " is here";
    const engine::Transform* body = remote->BodyRoot();
    if (!remote->InfoComponent.Sync || !body) return "remote player " + e.who + " is not built";
    const engine::Vector3 p = body->position();
    // Squares are compared, and the edge counts as inside: with R 5, an offset of (3, 0, 4) gives
    // 25 <= 25 and passes.
    if ((p - e.point).sqrMagnitude() <= e.radius * e.radius) return {};
    return "remote player " + e.who + " is at (" + NumberText::FormatFloat(p.x) + ", " +
           NumberText::FormatFloat(p.y) + ", " + NumberText::FormatFloat(p.z) + ")";
}

ScriptStep Run(const Args& a) {
    std::string error;
    const std::optional<Expectation> e = Read(a, &error);
    if (!e) return ScriptStep::Fail(error);
    if (e->within <= 0) {
        const std::string seen = Seen(*e);
        return seen.empty() ? ScriptStep{} : ScriptStep::Fail("expect-remote: " + seen);
    }
    ScriptStep step;
    // The step outlives this call, so the condition holds its own copy of the expectation.
    step.until = [e = *e] { return Seen(e).empty(); };
    step.untilRealSeconds = e->within;
    // a[7] exists here, because a wait above 0 can only come from the eight-argument form.
    step.untilFailure = "expect-remote: " + e->who + " not near the point within " + a[7] + " s";
    return step;
}

std::string Check(const Args& a) {
    std::string error;
    return Read(a, &error) ? std::string() : error;
}

}  // namespace

void RegisterRemoteScriptCommands(engine::Engine& engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register("expect-remote", 6, 8, Run, Check);
}

}  // namespace tharnvale
