/*
 * Turns script lines into calls on bodies kept in a map by name, and checks the outcome for the
 * script. A build readies the character content and stores a new body; the other body actions look
 * it up by name and fail the step when it is absent. Slot, hair and head readings become text and
 * are compared with the expected word, so a failed check can print both. An empty ScriptStep means
 * success.
 */
#include "game/characters/demo/body_script_commands.h"

#include <charconv>
#include <optional>

#include "engine/core/log.h"
#include "game/characters/body/skin_component.h"
#include "game/characters/demo/character_content.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/game_data.h"

namespace tharnvale {

using engine::ScriptStep;

namespace {

// The whole word must be a number: "12" gives 12, while "", "12x" and a value too large for long
// long give nothing.
std::optional<long long> Number(const std::string& word) {
    long long value = 0;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

std::string NameOf(const SubjectEntity* part) {
    return part ? part->gameObject().name() : "none";
}

// Keeps "none" apart from "hidden", so a script can tell a body without hair from one whose hair
// is switched off.
std::string Shown(const SubjectEntity* part) {
    if (!part) return "none";
    return part->gameObject().activeSelf() ? "shown" : "hidden";
}

// A template by its name in the template list, or by its id.
std::optional<int> TemplateId(const std::string& word) {
    // A number is taken as the id at once, without a look in the storage or a range check. A
    // name's id is its index in ObjectPathes, so the third path gives 2.
    if (auto n = Number(word)) return static_cast<int>(*n);
    const auto& storage = GameData::Current().SubjectEntityStorage;
    if (!storage) return std::nullopt;
    for (size_t i = 0; i < storage->ObjectPathes.size(); ++i)
        if (storage->ObjectPathes[i] == word) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

BodyScriptCommands::BodyScriptCommands(engine::Engine& engine) : engine_(engine) {
    engine::ScriptDriver* driver = engine.FindSystem<engine::ScriptDriver>();
    if (!driver) return;
    // The two numbers bound the argument count without the command word, which is why the handlers
    // read a[0] and a[1] unchecked. The handlers capture this, so the object must outlive any call
    // the driver makes to them.
    driver->Register("body", 2, 4, [this](const Args& a) { return Body(a); });
    driver->Register("check-pool", 3, 3, [this](const Args& a) { return CheckPool(a); });
    driver->Register("check-body", 3, 4, [this](const Args& a) { return CheckBody(a); });
}

// Defined here because the header only declares SkinComponent, and destroying the map of
// unique_ptr needs the complete type.
BodyScriptCommands::~BodyScriptCommands() = default;

// The pointer is borrowed from the map: it ends with a release, or with another build under the
// same name.
SkinComponent* BodyScriptCommands::Find(const std::string& name) {
    auto it = bodies_.find(name);
    return it == bodies_.end() ? nullptr : it->second.get();
}

ScriptStep BodyScriptCommands::Body(const Args& a) {
    const std::string& action = a[0];
    const std::string& name = a[1];
    // Handled before the lookup, since it is the one action that needs no existing body.
    if (action == "build") {
        if (a.size() < 3 || (a[2] != "male" && a[2] != "female"))
            return ScriptStep::Fail("body build " + name + " needs male or female");
        if (!EnsureCharacterContent(engine_)) return ScriptStep::Fail("no character content");
        const int gender = a[2] == "male" ? 0 : 1;
        // An omitted preset means 0, but an unreadable one stays empty and fails below just like a
        // preset that does not exist.
        const auto preset = a.size() > 3 ? Number(a[3]) : std::optional<long long>(0);
        std::optional<CharacterWrapperData> record =
            preset ? CharacterStaticInfo::GetPreset(gender, static_cast<int>(*preset))
                   : std::nullopt;
        if (!record)
            return ScriptStep::Fail("body build: no preset " + (a.size() > 3 ? a[3] : "0"));
        auto body = std::make_unique<SkinComponent>(
            std::make_shared<CharacterWrapperData>(std::move(*record)));
        body->SetOnCharWrapperOwnerGUID(name);
        body->ActiveIK(true);
        engine::Log::Info("body " + name + ": built " + NameOf(body->wrapper()));
        // Building under a name already in use replaces the old body, which is destroyed only now,
        // so both exist for a moment.
        bodies_[name] = std::move(body);
        return {};
    }
    SkinComponent* body = Find(name);
    if (!body) return ScriptStep::Fail("body " + action + ": no body named " + name);
    const std::string value = a.size() > 2 ? a[2] : std::string();
    // Parsed for every action but required by the four below, which makes their later uses of *n
    // valid.
    const std::optional<long long> n = Number(value);
    if (action == "wear" || action == "weapon" || action == "unwear" || action == "hair") {
        if (!n) return ScriptStep::Fail("body " + action + " " + name + " needs a number");
    }
    if (action == "wear") {
        // A null result is logged as "none" and the step still succeeds; a script that needs
        // certainty follows with check-body.
        SkinWearObject* worn = body->EquipWear(static_cast<std::uint32_t>(*n));
        engine::Log::Info("body " + name + ": wore " + NameOf(worn) +
                          (worn ? " in slot " + std::to_string(worn->slotIndex) : ""));
    } else if (action == "unwear") {
        body->UnEquipWear(static_cast<int>(*n));
        engine::Log::Info("body " + name + ": slot " + value + " now " +
                          NameOf(body->WearIn(static_cast<int>(*n))));
    } else if (action == "weapon") {
        body->SetWeapon(static_cast<std::uint32_t>(*n));
        engine::Log::Info("body " + name + ": holds " + NameOf(body->CashedWeapon.get()));
    } else if (action == "unweapon") {
        body->UnEquipWeapon();
        engine::Log::Info("body " + name + ": holds nothing");
    } else if (action == "helmet") {
        if (value != "show" && value != "hide")
            return ScriptStep::Fail("body helmet " + name + " needs show or hide");
        body->EnableHelmet(value == "show");
        engine::Log::Info("body " + name + ": helmet " + value + ", hair " + Shown(body->hair()));
    } else if (action == "hair") {
        body->SetHair(static_cast<int>(*n));
        engine::Log::Info("body " + name + ": hair " + NameOf(body->hair()));
    } else if (action == "step") {
        // Moves footR one unit along z before StepR, so the step starts with the foot displaced.
        // Without a wrapper only the log line is written.
        if (HumanoidWrapper* w = body->wrapper()) {
            w->FootIk.footR->transform().SetPosition(w->FootIk.footR->transform().position() +
                                                     engine::Vector3(0, 0, 1));
            w->StepR();
        }
        engine::Log::Info("body " + name + ": stepped");
    } else if (action == "release") {
        // Erasing destroys the component, so body must not be used after this line.
        bodies_.erase(name);
        engine::Log::Info("body " + name + ": released");
    } else {
        return ScriptStep::Fail("body: unknown action '" + action + "'");
    }
    return {};
}

ScriptStep BodyScriptCommands::CheckPool(const Args& a) {
    const std::optional<int> id = TemplateId(a[0]);
    const std::optional<long long> expected = Number(a[2]);
    if (!id || a[1] != "out" || !expected)
        return ScriptStep::Fail("check-pool needs TEMPLATE out N, got '" + a[0] + " " + a[1] + " " +
                                a[2] + "'");
    EntityObjectsSystem& pool = Singleton<EntityObjectsSystem>::Current();
    // With no pool manager yet the count is 0, so "check-pool 7 out 0" passes before anything has
    // been built.
    const size_t out = pool.poolManager() ? pool.poolManager()->OutCount(*id) : 0;
    if (static_cast<long long>(out) != *expected)
        return ScriptStep::Fail("check-pool " + a[0] + ": " + std::to_string(out) +
                                " out of the pool, expected " + a[2]);
    return {};
}

ScriptStep BodyScriptCommands::CheckBody(const Args& a) {
    SkinComponent* body = Find(a[0]);
    if (!body) return ScriptStep::Fail("check-body: no body named " + a[0]);
    std::string shown;
    std::string expected;
    if (a[1] == "slot") {
        const std::optional<long long> slot = Number(a[2]);
        // The command accepts three arguments for the other readings, so the fourth, the expected
        // template, has to be checked here before a[3] is read.
        if (!slot || a.size() < 4) return ScriptStep::Fail("check-body NAME slot S TEMPLATE|none");
        shown = NameOf(body->WearIn(static_cast<int>(*slot)));
        expected = a[3];
    } else if (a[1] == "hair") {
        shown = Shown(body->hair());
        expected = a[2];
    } else if (a[1] == "head") {
        // A missing wrapper and a missing head renderer both read as "none".
        const HumanoidWrapper* w = body->wrapper();
        const engine::SkinnedMeshRenderer* head = w ? w->skinnedMeshRenderer.get() : nullptr;
        shown = !head ? "none" : head->gameObject().activeSelf() ? "shown" : "hidden";
        expected = a[2];
    } else {
        return ScriptStep::Fail("check-body: unknown reading '" + a[1] + "'");
    }
    if (shown != expected)
        return ScriptStep::Fail("check-body " + a[0] + " " + a[1] + ": " + shown + ", expected " +
                                expected);
    return {};
}

}  // namespace tharnvale
