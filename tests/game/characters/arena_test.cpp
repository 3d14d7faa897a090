// A duel in a small arena: two characters on a raised platform with an open edge, driven
// through the action buffer and their defensive actions: a combo, a blocked hit, a parried
// hit, a dodged one, a fall off the ledge that kills, and a resurrection. The attacker deals
// its hits as the player's character does, through the entity manager; every hit is logged
// with its damage. The bodies' clips carry no bones, so the fixture carries the attacker's
// blade across its foe while the blade's hit window is open.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/data/calculator/character_calculator.h"
#include "tests/game/characters/controllable_fixture.h"

namespace tharnvale::testing {
namespace {

constexpr float kPlatformTop = 8.0f;
constexpr char kMark[] = "arena: ";

// Deals its weapon's hits with its calculator's attack rate against the target's defence.
class Swordsman : public Duellist {
public:
    CharacterCalculator calculator;

    void ExecutePhysDamage(const std::string& target, const engine::Vector3& point, bool) override {
        EntityManager& manager = Singleton<EntityManager>::Current();
        CharacterEntity* struck = manager.GetCharacterEntity(target);
        if (!struck) return;
        const std::string who = InfoComponent.GUID;
        if (struck->InfoComponent.Dodge) {
            engine::Log::Info(std::string(kMark) + target + " dodges " + who);
            return;
        }
        if (struck->InfoComponent.CanParry) {
            engine::Log::Info(std::string(kMark) + target + " parries " + who);
            ExecuteDisbalanced(100, false, true);
            return;
        }
        const std::vector<int> defence = manager.GetDefence(target);
        const int damage = CharacterCalculator::CalculateDamage(
            defence.empty() ? 0 : defence[0], calculator.GetPhysicalAR(InfoComponent.MultDamage));
        const int balance =
            static_cast<int>(InfoComponent.MultDisbalance * calculator.DisBalanceAttack);
        const int before = struck->StatComponent.Hp().Current();
        manager.SetDamage(target, who, damage, balance, point);
        engine::Log::Info(std::string(kMark) + who + " hits " + target + " for " +
                          std::to_string(damage) + ": HP " + std::to_string(before) + " -> " +
                          std::to_string(struck->StatComponent.Hp().Current()));
    }
};

class Arena : public ControllableTest {
protected:
    // The platform, its three walls and the open edge on +z; the fixture's floor lies below.
    void Build() {
        auto box = [this](const char* name, engine::Vector3 at, engine::Vector3 size) {
            engine::SceneObject& o = engine.CreateObject(name);
            o.transform().SetPosition(at);
            o.AddComponent<engine::BoxCollider>()->SetSize(size);
        };
        box("Platform", {0, kPlatformTop - 0.5f, 0}, {8, 1, 8});
        box("WallBack", {0, kPlatformTop + 1, -4}, {8, 2, 0.3f});
        box("WallLeft", {-4, kPlatformTop + 1, 0}, {0.3f, 2, 8});
        box("WallRight", {4, kPlatformTop + 1, 0}, {0.3f, 2, 8});
    }
    Swordsman& Enter(const std::string& id, engine::Vector3 at, float yaw) {
        auto record = std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        Swordsman* c = manager->CreateControlledEntities<Swordsman>(id, record);
        EXPECT_NE(c, nullptr);
        c->InfoComponent.GUID = id;
        c->SetSide(false);
        c->SkinComponent->SetOnCharWrapperOwnerGUID(id);
        for (BaseTickElement& e : c->StatComponent.BaseTickElements) {
            e.ChangeMaxValue(150);
            e.SetCurrent(150);
        }
        c->MovementComponent->ForceSetPosition(at);
        c->MovementComponent->ForceSetEulerAngles({0, yaw, 0});
        c->SetWeapon(kIronSword, 0, false);
        return *c;
    }

    // One frame; before it, a blade whose window is open is carried a step across its foe
    // (when `reach` allows), else held back beside its bearer.
    void Tick() {
        for (auto [bearer, foe] : {std::pair{attacker, defender}, std::pair{defender, attacker}}) {
            WeaponObject* blade = bearer->InfoComponent.CashedWeaponObject.get();
            if (!blade) continue;
            const engine::Vector3 at = foe->BodyRoot()->position();
            const engine::Vector3 toward = (bearer->BodyRoot()->position() - at).normalized();
            if (blade->castEnabled && reach()) {
                const float across = -1.0f + 0.25f * static_cast<float>(sweep++ % 9);
                blade->transform().SetPosition(at + toward * 0.08f +
                                               engine::Vector3::Cross(toward, {0, 1, 0}) * across +
                                               engine::Vector3(0, 1.4f, 0));
            } else {
                blade->transform().SetPosition(bearer->BodyRoot()->position() +
                                               engine::Vector3(0, 0.5f, 0) - toward * 0.3f);
            }
        }
        Frames(1);
    }
    bool Until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) Tick();
        return done();
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i) Tick();
    }
    bool Free(const Duellist& c) const { return !c.InfoComponent.CurrentlyEventsLocked; }

    // The whole duel; what it logged, with the end state.
    std::vector<std::string> Duel() {
        log.Clear();
        // Each duel carries its blades the same way: the hands swing them too, so where the
        // carry starts decides where a swing meets its foe.
        sweep = 0;
        Build();
        attacker = &Enter("Attacker", {0, kPlatformTop + 0.1f, -0.7f}, 0);
        defender = &Enter("Defender", {0, kPlatformTop + 0.1f, 0.7f}, 180);
        Idle(5);

        // A combo of three, each press buffered while the step before runs.
        engine::Log::Info(std::string(kMark) + "combo");
        attacker->SetEventAttack();
        for (int press = 1; press < 3; ++press) {
            const int step = press;
            EXPECT_TRUE(Until([&] { return attacker->InfoComponent.CurrentlyEventsLocked; }));
            attacker->SetEventAttack();
            EXPECT_TRUE(Until([&] { return attacker->CurrentComboAttack == step; }));
        }
        EXPECT_TRUE(Until([&] { return Free(*attacker); }));

        // The shield up: the next hit is blocked.
        engine::Log::Info(std::string(kMark) + "block");
        defender->EquipWear(kShield, 0);
        defender->ExecuteBlockShield();
        Idle(30);
        attacker->SetEventAttack();
        Idle(2);
        EXPECT_TRUE(Until([&] { return Free(*attacker); }));
        defender->ExecuteBlockShield();

        // A parry as the swing starts: the blade meets the open window and the attacker
        // staggers.
        engine::Log::Info(std::string(kMark) + "parry");
        Idle(60);
        attacker->SetEventAttack();
        EXPECT_TRUE(Until([&] { return attacker->InfoComponent.CurrentlyEventsLocked; }));
        defender->Parry();
        reach = [this] { return defender->InfoComponent.CanParry; };
        EXPECT_TRUE(Until([&] { return Free(*attacker) && Free(*defender); }));
        reach = [] { return true; };

        // A back-step buffered into the next swing: the blade finds it evading.
        engine::Log::Info(std::string(kMark) + "roll");
        Idle(60);
        attacker->SetEventAttack();
        EXPECT_TRUE(Until([&] { return attacker->InfoComponent.CurrentlyEventsLocked; }));
        defender->SetNextEvent(ControllableCharacter::kRollEvent);
        EXPECT_TRUE(Until([&] { return Free(*attacker) && Free(*defender); }));

        // One more open hit, then off the ledge with what is left.
        engine::Log::Info(std::string(kMark) + "hit");
        Idle(60);
        attacker->SetEventAttack();
        Idle(2);
        EXPECT_TRUE(Until([&] { return Free(*attacker); }));
        engine::Log::Info(std::string(kMark) + "ledge");
        EXPECT_TRUE(Until([&] {
            defender->SetMovementDeltas(1, 0);
            return defender->dead || !defender->falls.empty();
        }));
        Idle(5);
        engine::Log::Info(std::string(kMark) + "fell for " +
                          std::to_string(defender->falls.empty() ? 0 : defender->falls.front()) +
                          " s: HP " + std::to_string(defender->StatComponent.Hp().Current()) +
                          (defender->dead ? ", dead" : ", alive"));

        // Back on its feet.
        defender->ExecuteRessurection(false);
        EXPECT_TRUE(Until([&] { return Free(*defender); }));
        engine::Log::Info(std::string(kMark) + "risen: HP " +
                          std::to_string(defender->StatComponent.Hp().Current()));

        std::vector<std::string> transcript;
        for (const std::string& line : log.texts())
            if (line.find(kMark) != std::string::npos) transcript.push_back(line);
        manager->ClearCharacters();
        for (const char* name : {"Platform", "WallBack", "WallLeft", "WallRight"})
            engine::Destroy(engine.Find(name));
        Frames(2);
        return transcript;
    }

    Swordsman* attacker = nullptr;
    Swordsman* defender = nullptr;
    std::function<bool()> reach = [] { return true; };
    int sweep = 0;
};

int Count(const std::vector<std::string>& lines, const std::string& fragment) {
    int n = 0;
    for (const std::string& line : lines) n += line.find(fragment) != std::string::npos;
    return n;
}

TEST_F(Arena, ADuelOfCombosBlockParryRollAndAFatalFallEndsTheSameEveryRun) {
    const std::vector<std::string> first = Duel();
    EXPECT_EQ(Count(first, "Attacker hits Defender for "), 5);
    EXPECT_EQ(Count(first, "-> 0"), 0);  // no hit killed: the fall did
    EXPECT_EQ(Count(first, "Defender parries Attacker"), 1);
    EXPECT_EQ(Count(first, "Defender dodges Attacker"), 1);
    EXPECT_EQ(Count(first, ", dead"), 1);
    EXPECT_EQ(Count(first, "risen: HP 150"), 1);
    EXPECT_EQ(Duel(), first);
}

}  // namespace
}  // namespace tharnvale::testing
