/*
 * Drives characters from script lines and checks the state they end in. Spawning registers a
 * character with the entity manager under its name; later commands look it up by id, check their
 * arguments, and then call the manager or the character itself. Presses and casts on an acting
 * character are only buffered, so their effect shows in a later step. The expectations change
 * nothing and fail with what they saw, which makes them the way to confirm that a requested action
 * took hold.
 */
#include "game/characters/demo/entity_script_commands.h"

#include <cmath>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/demo/character_content.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"

namespace tharnvale {

using engine::ScriptStep;

namespace {

EntityManager& Manager() {
    return Singleton<EntityManager>::Current();
}

// The number passes through a float, so 2.0 gives 2 and 2.5 is refused, and whole numbers are
// exact only up to 16777216.
std::optional<int> Whole(const std::string& word) {
    const std::optional<float> n = engine::ScriptNumber(word);
    if (!n || std::floor(*n) != *n) return std::nullopt;
    return static_cast<int>(*n);
}

// Keeps a missing argument apart from a bad one: past the end gives otherwise, while a present but
// unreadable word gives nothing. Callers pass -1 where a later range check should refuse the
// omission.
std::optional<int> IntAt(const std::vector<std::string>& a, size_t i, int otherwise) {
    return i < a.size() ? Whole(a[i]) : std::optional<int>(otherwise);
}

// The regenerating values by the names scripts give them.
std::optional<int> ResourceIndex(const std::string& word) {
    // The position is the index into BaseTickElements, so "stamina" gives 2 and the order here
    // must follow that array. Raising kTickElementCount without adding a name would leave a null
    // entry that the comparison below cannot take.
    static constexpr const char* kNames[kTickElementCount] = {"hp", "mp", "stamina", "balance"};
    for (int i = 0; i < kTickElementCount; ++i)
        if (word == kNames[i]) return i;
    return std::nullopt;
}

constexpr const char* kPlayerWord = "player";

// A character id as scripts write it: `player` is the player's own character.
std::string CharacterId(const std::string& word) {
    // Looked up on each call, so it follows the current main character. Spawn and remove do not
    // use it: they take the name as written.
    return word == kPlayerWord ? PlayerEntity::MainCharacterGUID() : word;
}

// The first effect of the spell that shows as a status, or none.
std::optional<int> FirstStatusEffect(const MetaSpell& spell) {
    // The result is an index into SpellDefine, the same one AddStackStatus takes: if effects 0 and
    // 1 do not show and effect 2 does, it is 2.
    for (size_t i = 0; i < spell.SpellDefine.size(); ++i)
        if (StatusComponent::CheckDefineForRedraw(spell.SpellDefine[i])) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

EntityScriptCommands::EntityScriptCommands(engine::Engine& engine) : engine_(engine) {
    // Without a script driver nothing is registered and the object stays idle. The numbers are the
    // least and most arguments after the command word; where a subcommand needs more than the
    // least, its handler checks the size itself. The handlers capture this, so it must outlive
    // their use.
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    driver->Register("entity", 1, 5, [this](const Args& a) { return Entity(a); });
    driver->Register("expect-entity", 2, 3, [this](const Args& a) { return Expect(a); });
    driver->Register("damage", 2, 2, [this](const Args& a) { return Damage(a); });
    driver->Register("apply-status", 2, 3, [this](const Args& a) { return ApplyStatus(a); });
    driver->Register("cast", 2, 2, [this](const Args& a) { return Cast(a); });
    driver->Register("herb", 1, 1, [this](const Args& a) { return Herb(a); });
}

ScriptStep EntityScriptCommands::Entity(const Args& a) {
    const std::string& what = a[0];
    // Comes before the name check because it is the one form without a name.
    if (what == "clear") {
        Manager().ClearCharacters();
        engine::Log::Info("entity: cleared");
        return {};
    }
    if (a.size() < 2) return ScriptStep::Fail("entity " + what + " needs a name");
    const std::string& name = a[1];
    if (what == "spawn" || what == "spawn-acting") {
        if (!EnsureCharacterContent(engine_)) return ScriptStep::Fail("no character content");
        // An omitted coordinate is 0, while an unreadable one is empty and ends in the usage
        // failure below, as does a missing default preset.
        const std::optional<float> x = a.size() > 2 ? engine::ScriptNumber(a[2]) : 0.0f;
        const std::optional<float> z = a.size() > 3 ? engine::ScriptNumber(a[3]) : 0.0f;
        std::optional<CharacterWrapperData> look = CharacterStaticInfo::GetPreset(0, 0);
        if (!x || !z || !look) return ScriptStep::Fail("entity " + what + " NAME [X Z]");
        // The look is copied into a new record for each spawn, so characters do not share one.
        auto record = std::make_shared<CharacterWrapperData>(*look);
        // An acting character times its own actions, buffers presses and plays combos.
        CharacterEntity* c =
            what == "spawn"
                ? Manager().CreateControlledEntities<CharacterEntity>(name, record)
                : Manager().CreateControlledEntities<ControllableCharacter>(name, record);
        // A null result is reported as a name already in use, and nothing below runs.
        if (!c) return ScriptStep::Fail("entity spawn: " + name + " is taken");
        c->InfoComponent.GUID = name;
        // False is the enemy side, as the side action shows by passing true for "ally"; a script
        // that wants an ally changes it afterwards.
        c->SetSide(false);
        c->SkinComponent->SetOnCharWrapperOwnerGUID(name);
        // A character without a movement component is not placed at all. Height is 0 in every
        // case.
        if (c->MovementComponent) c->MovementComponent->ForceSetPosition({*x, 0, *z});
        // The same call that "resurrect now" makes, used here to bring the new character into
        // play.
        c->ExecuteRessurection(true);
        engine::Log::Info("entity " + name + ": spawned");
        return {};
    }
    if (what == "remove") {
        // There is no check that the name is registered, so the step succeeds and logs the removal
        // either way.
        Manager().RemoveControlledEntity(name);
        engine::Log::Info("entity " + name + ": removed");
        return {};
    }
    if (what == "act") return Act(a);
    return ScriptStep::Fail("entity: unknown command '" + what + "'");
}

// Success means the request was passed on, not that the action began: nothing the manager calls
// might return is read. Arguments are checked before the call in each branch, so a refused line
// changes nothing on the character.
ScriptStep EntityScriptCommands::Act(const Args& a) {
    if (a.size() < 3) return ScriptStep::Fail("entity act NAME ACTION [ARGS]");
    EntityManager& m = Manager();
    const std::string name = CharacterId(a[1]);
    const std::string& action = a[2];
    CharacterEntity* c = m.GetCharacterEntity(name);
    if (!c) return ScriptStep::Fail("entity act: no character " + a[1]);
    const std::string arg = a.size() > 3 ? a[3] : std::string();
    auto bad = [&] {
        return ScriptStep::Fail("entity act " + name + " " + action + ": bad arguments");
    };
    if (action == "press") {
        // A press as the input or an NPC's state makes it: buffered, started by the step.
        auto* acting = dynamic_cast<ControllableCharacter*>(c);
        // Any word but "attack" or "roll" becomes kNoEvent and is refused. So is a character made
        // with plain "spawn", for which the cast above gives null.
        const int code = arg == "attack" ? ControllableCharacter::kAttackEvent
                         : arg == "roll" ? ControllableCharacter::kRollEvent
                                         : ControllableCharacter::kNoEvent;
        if (!acting || code == ControllableCharacter::kNoEvent) return bad();
        acting->SetNextEvent(code);
    } else if (action == "move") {
        auto* acting = dynamic_cast<ControllableCharacter*>(c);
        // Omitted deltas are 0, so "move" with no numbers sets both to zero.
        const std::optional<float> v = a.size() > 3 ? engine::ScriptNumber(a[3]) : 0.0f;
        const std::optional<float> h = a.size() > 4 ? engine::ScriptNumber(a[4]) : 0.0f;
        if (!acting || !v || !h) return bad();
        acting->SetMovementDeltas(*v, *h);
    } else if (action == "parry") {
        m.ExecuteParry(name);
    } else if (action == "roll") {
        const std::optional<float> f = a.size() > 3 ? engine::ScriptNumber(a[3]) : 0.0f;
        const std::optional<float> s = a.size() > 4 ? engine::ScriptNumber(a[4]) : 0.0f;
        if (!f || !s) return bad();
        // Goes straight to the manager, unlike "press roll", which waits in the character's
        // buffer.
        m.ExecuteRoll(name, *f, *s);
    } else if (action == "attack") {
        const std::optional<int> n = IntAt(a, 3, 0);
        if (!n) return bad();
        m.ExecuteAttack(name, *n);
    } else if (action == "sprint-attack") {
        m.ExecuteSprintAttack(name);
    } else if (action == "dodge-attack") {
        m.ExecuteDodgeAttack(name);
    } else if (action == "heal") {
        m.ExecuteHealing(name);
    } else if (action == "wall-break") {
        m.ExecuteWallBreak(name);
    } else if (action == "stagger") {
        // The direction is required: an omitted word is an empty string and matches neither.
        if (arg != "forward" && arg != "back") return bad();
        m.SetDisbalance(name, 20, arg == "forward");
    } else if (action == "death") {
        m.Death(name);
    } else if (action == "resurrect") {
        // "now" calls the character directly; any other word, or none, goes through the manager.
        if (arg == "now")
            c->ExecuteRessurection(true);
        else
            m.Ressurected(name);
    } else if (action == "resed") {
        m.Resed(name);
    } else if (action == "cast") {
        const std::optional<int> n = IntAt(a, 3, 0);
        if (!n) return bad();
        m.ExecuteSpell(name, *n);
    } else if (action == "side") {
        if (arg != "ally" && arg != "enemy") return bad();
        c->SetSide(arg == "ally");
    } else if (action == "lock") {
        if (arg.empty()) return bad();
        // The target goes through CharacterId too, so "lock player" works. Whether that target
        // exists is not checked here.
        m.LockTarget(name, arg == "none" ? std::string(kNoLockTarget) : CharacterId(arg));
    } else if (action == "block") {
        if (arg != "on" && arg != "off") return bad();
        m.ExecuteBlock(name, arg == "on");
    } else if (action == "damage") {
        const std::optional<int> n = IntAt(a, 3, 0);
        const std::string side = a.size() > 4 ? a[4] : std::string();
        if (!n || (!side.empty() && side != "front" && side != "back")) return bad();
        // The point stays zero when no side is given or the character has no body root. Otherwise
        // it lies one unit up and one unit ahead or behind: with the root at (2, 0, 5) facing +z,
        // "front" gives (2, 1, 6) and "back" gives (2, 1, 4).
        engine::Vector3 point = engine::Vector3::zero();
        if (const engine::Transform* root = c->BodyRoot(); root && !side.empty())
            point = root->position() + engine::Vector3(0, 1, 0) +
                    (side == "front" ? root->forward() : -root->forward());
        m.SetDamage(name, "script", *n, 0, point);
    } else if (action == "wear" || action == "weapon") {
        // The id is required, as its default of -1 fails the check below, while an omitted state
        // is 0.
        const std::optional<int> id = IntAt(a, 3, -1);
        const std::optional<int> state = IntAt(a, 4, 0);
        if (!id || *id < 0 || !state) return bad();
        if (action == "wear")
            m.SetWear(name, static_cast<std::uint32_t>(*id), *state);
        else
            m.SetWeapon(name, static_cast<std::uint32_t>(*id), *state);
    } else if (action == "unwear") {
        // Valid slots run from 0 to kWearSlotCount - 1, and an omitted slot becomes -1 and is
        // refused.
        const std::optional<int> slot = IntAt(a, 3, -1);
        if (!slot || *slot < 0 || *slot >= kWearSlotCount) return bad();
        m.UnEquipWear(name, *slot);
    } else if (action == "unweapon") {
        m.UnEquipWeapon(name);
    } else if (action == "effect") {
        const std::optional<int> id = IntAt(a, 3, -1);
        // Only an unreadable id is refused; an omitted one is passed on as -1.
        if (!id) return bad();
        m.SetCollisionEffect(name, *id);
    } else if (action == "arrow") {
        m.PrepareNuke(name);
    } else if (action == "shoot") {
        const engine::Transform* root = c->BodyRoot();
        // The shot leaves from 1.5 units above the root and takes the root's angles. Without a
        // root both are zero.
        const engine::Vector3 from =
            root ? root->position() + engine::Vector3(0, 1.5f, 0) : engine::Vector3::zero();
        m.ShotNuke(name, from, root ? root->eulerAngles() : engine::Vector3::zero());
    } else if (action == "stat") {
        const std::optional<int> index = ResourceIndex(arg);
        const std::optional<int> max = IntAt(a, 4, -1);
        // The maximum is required and must be positive: omitted, it is -1 and fails here.
        if (!index || !max || *max <= 0) return bad();
        // A fixed value to check the display against: full, and never regenerating.
        BaseTickElement& element = c->StatComponent.BaseTickElements[static_cast<size_t>(*index)];
        // The maximum changes first, so the amount is added against the new limit: "stat hp 200"
        // sets the maximum to 200, stops regeneration, then adds 200.
        element.ChangeMaxValue(*max);
        element.SetRegenValue(0);
        element.AddCurrent(*max);
    } else {
        return ScriptStep::Fail("entity act: unknown action '" + action + "'");
    }
    // Reached only by accepted actions. It prints the id as the script wrote it, so "player" stays
    // "player", and just the first argument.
    engine::Log::Info("entity " + a[1] + ": " + action + (arg.empty() ? "" : " " + arg));
    return {};
}

ScriptStep EntityScriptCommands::Expect(const Args& a) {
    EntityManager& m = Manager();
    // Here the first word is a keyword instead of an id, so it must be handled before the lookup.
    if (a[0] == "count") {
        const std::optional<int> n = Whole(a[1]);
        if (!n) return ScriptStep::Fail("expect-entity count N");
        if (static_cast<int>(m.characterCount()) != *n)
            return ScriptStep::Fail("expect-entity count: " + std::to_string(m.characterCount()) +
                                    " registered, expected " + a[1]);
        return {};
    }
    const std::string& name = a[0];
    const std::string& what = a[1];
    CharacterEntity* c = m.GetCharacterEntity(CharacterId(name));
    auto fail = [&](const std::string& seen) {
        return ScriptStep::Fail("expect-entity " + name + " " + what +
                                (a.size() > 2 ? " " + a[2] : "") + ": " + seen);
    };
    // The one reading that passes when the lookup finds nothing, so it has to precede the null
    // check. After that check c is valid for the rest of the method.
    if (what == "absent") return c ? fail("registered") : ScriptStep{};
    if (!c) return fail("not registered");
    const InfoComponent& info = c->InfoComponent;
    if (what == "registered") return {};
    // One comparison serves both words: for "not-dodging" the right side is false, so a dodging
    // character gives true == false and fails with "dodging".
    if (what == "dodging" || what == "not-dodging")
        return info.Dodge == (what == "dodging") ? ScriptStep{}
                                                 : fail(info.Dodge ? "dodging" : "not dodging");
    if (what == "blocking" || what == "not-blocking")
        return info.ShieldBlock == (what == "blocking")
                   ? ScriptStep{}
                   : fail(info.ShieldBlock ? "blocking" : "not blocking");
    if (what == "can-parry") return info.CanParry ? ScriptStep{} : fail("outside its parry window");
    if (what == "feet-passes-on" || what == "feet-passes-off") {
        // The feet and head passes run only for a body a camera sees.
        const HumanoidWrapper* body = c->SkinComponent ? c->SkinComponent->wrapper() : nullptr;
        // A missing body fails both words, so "feet-passes-off" does not pass merely because there
        // is nothing to run them.
        if (!body) return fail("has no body");
        return body->IKIterationActive == (what == "feet-passes-on")
                   ? ScriptStep{}
                   : fail(body->IKIterationActive ? "runs them" : "does not run them");
    }
    if (what == "hurt") {
        // For scripts that cannot predict the exact loss: any value below the maximum passes.
        BaseTickElement& hp = c->StatComponent.Hp();
        return hp.Current() < hp.Max() ? ScriptStep{}
                                       : fail("at its full " + std::to_string(hp.Max()));
    }
    // The readings above need no third word; those below read a[2], so this check must stay
    // between them.
    if (a.size() < 3) return fail("needs a value");
    if (what == "hp") {
        const std::optional<int> n = Whole(a[2]);
        const int hp = c->StatComponent.Hp().Current();
        if (!n) return fail("needs a number");
        return hp == *n ? ScriptStep{} : fail(std::to_string(hp));
    }
    if (what == "combo") {
        // The combo counter belongs to ControllableCharacter, so a character made with plain
        // "spawn" fails here whatever number is given.
        const auto* acting = dynamic_cast<const ControllableCharacter*>(c);
        const std::optional<int> n = Whole(a[2]);
        if (!acting || !n) return fail("needs an acting character and a number");
        return acting->CurrentComboAttack == *n ? ScriptStep{}
                                                : fail(std::to_string(acting->CurrentComboAttack));
    }
    if (what == "locked") {
        const bool want = a[2] == "true";
        // Any word other than "true" or "false" is refused, so a misspelling is not taken as
        // false.
        if (!want && a[2] != "false") return fail("needs true or false");
        return info.CurrentlyEventsLocked == want
                   ? ScriptStep{}
                   : fail(info.CurrentlyEventsLocked ? "locked" : "free");
    }
    if (what == "state") {
        engine::Animator* animator =
            c->AnimatorComponent ? c->AnimatorComponent->animator() : nullptr;
        if (!animator) return fail("no animator");
        // Looks at layer 0 only. IsName answers yes or no, so the failure cannot name the state
        // the animator is in.
        return animator->GetCurrentAnimatorStateInfo(0).IsName(a[2]) ? ScriptStep{}
                                                                     : fail("in another state");
    }
    // Reached only with a third word; an unknown reading without one has already failed with
    // "needs a value".
    return ScriptStep::Fail("expect-entity: unknown reading '" + what + "'");
}

ScriptStep EntityScriptCommands::Damage(const Args& a) {
    const std::string id = CharacterId(a[0]);
    const std::optional<int> amount = Whole(a[1]);
    // Negative amounts are refused here, whereas "entity act NAME damage" lets any whole number
    // through.
    if (!amount || *amount < 0)
        return ScriptStep::Fail("damage ID AMOUNT: AMOUNT is a whole number >= 0");
    CharacterEntity* c = Manager().GetCharacterEntity(id);
    if (!c) return ScriptStep::Fail("damage: no character " + a[0]);
    // The hit is placed in front whenever there is a body root: at the origin facing +z the point
    // is (0, 1, 1). Without a root it stays zero.
    engine::Vector3 point = engine::Vector3::zero();
    if (const engine::Transform* root = c->BodyRoot())
        point = root->position() + engine::Vector3(0, 1, 0) + root->forward();
    Manager().SetDamage(id, "script", *amount, 0, point);
    engine::Log::Info("damage " + a[0] + ": " + a[1]);
    return {};
}

ScriptStep EntityScriptCommands::ApplyStatus(const Args& a) {
    const std::string id = CharacterId(a[0]);
    const std::optional<int> spellId = Whole(a[1]);
    if (!spellId) return ScriptStep::Fail("apply-status ID SPELL [INDEX]: SPELL is a spell id");
    CharacterEntity* c = Manager().GetCharacterEntity(id);
    if (!c) return ScriptStep::Fail("apply-status: no character " + a[0]);
    const std::shared_ptr<const MetaSpell> spell = CharacterEntity::FetchSpell(*spellId);
    if (!spell) return ScriptStep::Fail("apply-status: no spell " + a[1]);
    // An index given by the script is used as it is, without asking whether that effect shows as a
    // status; only the omitted case searches for one.
    const std::optional<int> index = a.size() > 2 ? Whole(a[2]) : FirstStatusEffect(*spell);
    // Covers three cases at once: no status effect found, an unreadable word, and an index out of
    // range. With three effects, 0 to 2 pass and 3 is refused.
    if (!index || *index < 0 || static_cast<size_t>(*index) >= spell->SpellDefine.size())
        return ScriptStep::Fail("apply-status: spell " + a[1] + " has no status effect" +
                                (a.size() > 2 ? " " + a[2] : std::string()));
    c->AddStackStatus(spell, *index);
    engine::Log::Info("apply-status " + a[0] + ": spell " + a[1] + " effect " +
                      std::to_string(*index));
    return {};
}

ScriptStep EntityScriptCommands::Cast(const Args& a) {
    const std::string id = CharacterId(a[0]);
    const std::optional<int> spellId = Whole(a[1]);
    if (!spellId) return ScriptStep::Fail("cast ID SPELL: SPELL is a spell id");
    CharacterEntity* c = Manager().GetCharacterEntity(id);
    if (!c) return ScriptStep::Fail("cast: no character " + a[0]);
    // Checked before the request because a buffered cast starts after this step has returned, when
    // the script could no longer be told of an unknown spell.
    if (!CharacterEntity::FetchSpell(*spellId)) return ScriptStep::Fail("cast: no spell " + a[1]);
    if (auto* acting = dynamic_cast<ControllableCharacter*>(c)) {
        // As a press makes it: buffered, started by the next free physics step.
        acting->latestMetaSpellID = *spellId;
        // The spell id is stored before the event is set, so it is in place when the cast starts.
        // A second cast before then overwrites it.
        acting->SetNextEvent(ControllableCharacter::kCastEvent);
    } else {
        // Characters that are not ControllableCharacter have no buffer here, so the cast is
        // requested at once.
        c->ExecuteCastSpell(*spellId, nullptr);
    }
    engine::Log::Info("cast " + a[0] + ": spell " + a[1]);
    return {};
}

ScriptStep EntityScriptCommands::Herb(const Args& a) {
    const std::string id = CharacterId(a[0]);
    CharacterEntity* c = Manager().GetCharacterEntity(id);
    if (!c) return ScriptStep::Fail("herb: no character " + a[0]);
    // As the heads-up display's button: refused while another action holds the character.
    if (c->InfoComponent.CurrentlyEventsLocked || c->dead) {
        // A refusal is a normal outcome and not a script error: the step succeeds, and only this
        // log line tells it from a use.
        engine::Log::Info("herb " + a[0] + ": refused, the character is busy");
        return {};
    }
    // Called on the character itself, where "entity act NAME heal" goes through the manager and
    // makes no busy check of its own here.
    c->ExecuteHealing();
    engine::Log::Info("herb " + a[0] + ": used");
    return {};
}

}  // namespace tharnvale
