/*
 * Drives one player character through input events and direct calls, then reads the outcome from
 * its fields, the static player record, a recording HUD and the captured log. The set-up fills the
 * static record and the calculator first, creates the character through the manager, and then
 * fills its bars. Much of this state is global or shared by the rows of a case table, so the tests
 * reset what they touch between rows and the HUD is unhooked at the end. Targets, clock and
 * equipment are set by hand, which lets each rule be checked right at its edge.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/timer_systems.h"
#include "game/camera_input/camera_processor.h"
#include "game/camera_input/input_wrapper.h"
#include "game/characters/body/entity_wrapper.h"
#include "game/characters/movement/controllable_movement_component.h"
#include "game/characters/player/main_character_entity.h"
#include "game/characters/player/player_hud_link.h"
#include "game/characters/weapons/weapon_object.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "tests/game/characters/entity_fixture.h"

namespace tharnvale::testing {
namespace {

using Op = PlayerEntityOperator;

constexpr const char* kPlayerId = "0b6c8a52-5a3e-4c1e-9d55-3a9e51a7c001";
constexpr std::uint32_t kArrows = 4001;
constexpr int kShieldBash = 9;     // needs a shield
constexpr int kPiercingShot = 10;  // needs a bow
constexpr int kMend = 0;           // costs 30 mana

// Keeps what would be displayed, in call order. Both ShowDamage overloads write to the same list
// as "guid:value", so a test can check a number and a word such as Block in the same way, and can
// see that nothing was shown at all.
class RecordingHud final : public IPlayerCharacterHud {
public:
    void ShowDamage(const std::string& guid, int damage) override {
        shown.push_back(guid + ":" + std::to_string(damage));
    }
    void ShowDamage(const std::string& guid, const std::string& text) override {
        shown.push_back(guid + ":" + text);
    }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> shown;
    std::vector<std::string> warnings;
};

// A character whose hits are asked of the peer that owns it.
class RemoteOwnedTarget final : public CharacterEntity {
public:
    // Only records the request and takes no health, so a hit passed on to the owner can be told
    // apart from one applied here.
    void Net_OneSideDamage(const std::string& sender, int damaged, int,
                           const engine::Vector3&) override {
        asked.push_back(sender + ":" + std::to_string(damaged));
    }
    std::vector<std::string> asked;
};

class MainCharacterTest : public EntityTest {
public:
    void SetUp() override {
        EntityTest::SetUp();
        PlayerEntity::CurrentCharacter = CharInfo{};
        PlayerEntity::CurrentCharacter.GUID = kPlayerId;
        // The calculator needs its characteristics before SetStats runs below, because the
        // character's maxima are taken from it.
        Op::CharacterCalcr().SetCharacteristics(
            CharCharacteristics(10, {20, 20, 20, 20, 20, 20, 20, 20}));
        PlayerCharacterHud::Set(&hud);
        player = manager->CreateControlledEntities<MainCharacterEntity>(
            kPlayerId,
            std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0)));
        ASSERT_NE(player, nullptr);
        player->SetStats();
        // SetStats settles the maxima, so the bars are filled after it. The loop goes by
        // reference; a copy would leave the character's own bars as they were.
        for (BaseTickElement& e : player->StatComponent.BaseTickElements) e.SetCurrent(e.Max());
    }
    void TearDown() override {
        // The HUD pointer is global and refers to a member of this fixture. It is cleared before
        // the base tear-down, so nothing that happens there can still reach the recorder.
        PlayerCharacterHud::Set(nullptr);
        EntityTest::TearDown();
    }
    // Changes the static character record alone. A test that also needs the weapon in hand calls
    // SetWeapon as well. The slot is used as an index, so it must not be negative.
    void Equip(int slot, std::uint32_t id) {
        PlayerEntity::CurrentCharacter.Equiped[static_cast<size_t>(slot)] =
            ItemContainer(id, Op::Items());
    }
    // Appends a new stack each time and does not merge it with one of the same id.
    void AddToInventory(std::uint32_t id, int count) {
        ItemContainer item(id, Op::Items());
        item.Count = count;
        PlayerEntity::CurrentCharacter.Inventory.push_back(item);
    }
    // The clock is set before the press, because the press is stamped with it: presses at 10 and
    // 10.31 leave latestTimeParry at 10.31.
    void PressBlockAt(float time) {
        Singleton<TimerSystems>::Current().ChangeGlobal(time);
        player->ExecuteBlockShield();
    }

    RecordingHud hud;
    MainCharacterEntity* player = nullptr;
};

TEST_F(MainCharacterTest, DestroyRemovesExactlyTheSubscriptionsItMade) {
    InputWrapper& input = Singleton<InputWrapper>::Current();
    CameraProccesor& camera = Singleton<CameraProccesor>::Current();
    // Counts afresh on each call, one entry for each of eight events. Comparing the whole vector
    // with eight ones or eight zeros also means that no other listener may be present in this
    // fixture. A subscription added to the character needs its event added here and the 8 raised.
    auto counts = [&] {
        return std::vector<size_t>{
            input.DeltaPosition.Count(),  input.Dodge.Count(),
            input.SpamAttack.Count(),     input.BlockShieldChanged.Count(),
            input.WantSwapWeapon.Count(), input.Sprint.Count(),
            camera.OnLockTarget.Count(),  Op::CharacterCalcr().StatsUpdated.Count()};
    };
    EXPECT_EQ(counts(), std::vector<size_t>(8, 1));
    player->SubscribeInput();  // twice is still once
    EXPECT_EQ(counts(), std::vector<size_t>(8, 1));
    // The manager gives the character up here, so the rest of the test goes through the singletons
    // and does not touch player again.
    manager->RemoveControlledEntity(kPlayerId);
    EXPECT_EQ(counts(), std::vector<size_t>(8, 0));
    input.Dodge.Raise();  // nothing left to reach the removed character
    Op::CharacterCalcr().StatsUpdated.Raise();
}

TEST_F(MainCharacterTest, InputReachesTheCharacterUnlessControlIsTaken) {
    InputWrapper& input = Singleton<InputWrapper>::Current();
    input.Sprint.Raise(true);
    EXPECT_TRUE(player->ControllableMovement()->wantsSprint());
    // 5 is a marker that the handler has to overwrite. Below it is set again with cantControll on,
    // and there it has to survive the same movement.
    player->lastAttackTime = 5;
    input.DeltaPosition.Raise(1, 0);  // idle movement breaks a combo
    EXPECT_EQ(player->lastAttackTime, ControllableCharacter::kComboResetIdle);
    player->cantControll = true;
    player->lastAttackTime = 5;
    input.DeltaPosition.Raise(1, 0);
    EXPECT_EQ(player->lastAttackTime, 5);
    // cantControll is still set here, yet the attack press is stored as the next event: the flag
    // holds back the movement above, but not this.
    input.SpamAttack.Raise();
    EXPECT_EQ(player->nextEventPQ, ControllableCharacter::kAttackEvent);
}

TEST_F(MainCharacterTest, TwoBlockPressesParryOnlyInsideTheWindow) {
    Equip(EquipSlot::Shield, kShield);
    Equip(EquipSlot::FirstWeapon, kIronSword);
    ASSERT_TRUE(Op::CanBlockShield());
    struct Case {
        float gap;
        bool parry;
    };
    // The window is open below 0.3 seconds and closed at 0.3 itself. The row just inside it
    // presses at 10 and 10.29, the one just outside at 10 and 10.31.
    const float t0 = 10.0f;
    for (const Case& c : {Case{0.29f, true}, Case{0.3f, false}, Case{0.31f, false}}) {
        // Each row starts as if nothing had been pressed. With -99 as the last press, the one at
        // 10 comes 109 seconds later and cannot pair up with a press from the row before.
        player->clicker = 0;
        player->latestTimeParry = -99;
        player->InfoComponent.ShieldBlock = false;
        player->InfoComponent.CurrentlyEventsLocked = false;
        PressBlockAt(t0);
        EXPECT_TRUE(player->InfoComponent.ShieldBlock) << c.gap;
        EXPECT_EQ(player->clicker, 1);
        PressBlockAt(t0 + c.gap);
        // A parry uses up both presses: the count returns to 0 and the time of the first press
        // stays. A late press lowers the shield again and counts as a new first press, so the
        // count is 1 and the stored time moves on to it.
        if (c.parry) {
            EXPECT_EQ(player->clicker, 0) << c.gap;
            EXPECT_FLOAT_EQ(player->latestTimeParry, t0) << c.gap;
        } else {
            EXPECT_EQ(player->clicker, 1) << c.gap;
            EXPECT_FALSE(player->InfoComponent.ShieldBlock) << c.gap;
            EXPECT_FLOAT_EQ(player->latestTimeParry, t0 + c.gap) << c.gap;
        }
    }
    // Without a usable shield the press is not counted at all.
    PlayerEntity::CurrentCharacter.Equiped[EquipSlot::Shield].reset();
    player->clicker = 0;
    PressBlockAt(20.0f);
    EXPECT_EQ(player->clicker, 0);
}

TEST_F(MainCharacterTest, RefusedActionsSayWhyAndPayNothing) {
    // A row prepares the fixture, performs one action and names the message it expects. The loop
    // reads the first character of both texts, so a row without a message holds an empty string
    // and never a null pointer.
    struct Case {
        const char* name;
        std::function<void(MainCharacterTest&)> arrange;
        std::function<void(MainCharacterEntity&)> act;
        const char* warning;  // empty: none
        const char* error;    // empty: none
    };
    const Case cases[] = {
        {"spell needing a weapon, slot empty", [](MainCharacterTest&) {},
         [](MainCharacterEntity& p) { p.ExecuteCastSpell(kPiercingShot, nullptr); },
         "Require Weapon", ""},
        {"spell needing a bow, sword in hand",
         [](MainCharacterTest& t) {
             // The record and the weapon in hand are separate state, so both are set. The sword
             // makes this a refusal for the wrong weapon, where the row above is refused for an
             // empty slot.
             t.Equip(EquipSlot::FirstWeapon, kIronSword);
             t.player->SetWeapon(kIronSword, 0, false);
         },
         [](MainCharacterEntity& p) { p.ExecuteCastSpell(kPiercingShot, nullptr); },
         "Not complied with the conditions of ability", ""},
        {"spell needing a shield", [](MainCharacterTest&) {},
         [](MainCharacterEntity& p) { p.ExecuteCastSpell(kShieldBash, nullptr); }, "Require Shield",
         ""},
        {"spell without the mana",
         [](MainCharacterTest& t) { t.player->StatComponent.Mp().SetCurrent(0); },
         [](MainCharacterEntity& p) { p.ExecuteCastSpell(kMend, nullptr); },
         "Not complied with the conditions of ability", ""},
        {"spell without a definition", [](MainCharacterTest&) {},
         [](MainCharacterEntity& p) { p.ExecuteCastSpell(9999, nullptr); }, "", "spell id 9999"},
        {"bow without arrows",
         [](MainCharacterTest& t) {
             t.Equip(EquipSlot::FirstWeapon, kHuntingBow);
             t.player->SetWeapon(kHuntingBow, 0, false);
             // Names the arrow item that the bow asks for. It has to follow SetWeapon, so that it
             // lands on the object of the bow now in hand.
             t.player->InfoComponent.CashedWeaponObject->MetaCheckID = kArrows;
         },
         [](MainCharacterEntity& p) { p.SimpleAttack(0); }, "Not enough arrows", ""},
        {"bow whose arrows are no item",
         [](MainCharacterTest& t) {
             // The bow asks for an id that is no item while five real arrows lie in the inventory.
             // The arrow count compared below shows that none of those is taken instead.
             t.player->SetWeapon(kHuntingBow, 0, false);
             t.player->InfoComponent.CashedWeaponObject->MetaCheckID = 777;
             t.AddToInventory(kArrows, 5);
         },
         [](MainCharacterEntity& p) { p.SimpleAttack(0); }, "", "arrow id 777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        // Cleared after the preparation, so that messages from equipping or arming do not count as
        // the action's own.
        hud.warnings.clear();
        log.Clear();
        player->InfoComponent.CurrentlyEventsLocked = true;  // as the attack step leaves it
        // True when the name begins with "spell", so the wording of a row's name matters. A cast
        // asked for under the lock is only stored for later, so spell rows start unlocked. The bow
        // rows call SimpleAttack directly and start locked, to show that a refusal opens the lock
        // again.
        if (std::string(c.name).rfind("spell", 0) == 0)
            player->InfoComponent.CurrentlyEventsLocked = false;
        // Read after the preparation and before the action, so the comparison shows what the
        // action itself paid. In the row without mana this is 0 before and 0 after.
        const int mp = player->StatComponent.Mp().Current();
        const int stamina = player->StatComponent.Stamina().Current();
        const int arrows = Op::CheckConsume(kArrows);
        c.act(*player);
        if (*c.warning)
            EXPECT_EQ(hud.warnings, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(hud.warnings.empty());
        if (*c.error) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        }
        EXPECT_FALSE(player->InfoComponent.CurrentlyEventsLocked);
        EXPECT_EQ(player->executionEventPQ, ControllableCharacter::kNoEvent);
        EXPECT_EQ(player->StatComponent.Mp().Current(), mp);
        EXPECT_EQ(player->StatComponent.Stamina().Current(), stamina);
        EXPECT_EQ(Op::CheckConsume(kArrows), arrows);
        player->ExecuteRessurection(true);
        // Equipment and inventory live in the static record and would outlast the row; the sword
        // from the second row, for one, would still fill the weapon slot in the rows after it.
        PlayerEntity::CurrentCharacter.Equiped = {};
        PlayerEntity::CurrentCharacter.Inventory.clear();
    }
}

TEST_F(MainCharacterTest, WhatIsAskedWhileAnActionRunsWaitsAndWhatCannotBePaidIsDropped) {
    player->InfoComponent.CurrentlyEventsLocked = true;
    // With the lock closed, a cast is not run: its kind goes into nextEventPQ and its spell into
    // latestMetaSpellID, to be taken up later.
    player->ExecuteCastSpell(kMend, nullptr);
    EXPECT_EQ(player->nextEventPQ, ControllableCharacter::kCastEvent);
    EXPECT_EQ(player->latestMetaSpellID, kMend);
    // The slot is emptied between requests, so that what it holds next can only come from the
    // roll.
    player->nextEventPQ = ControllableCharacter::kNoEvent;
    player->ExecuteRoll();
    EXPECT_EQ(player->nextEventPQ, ControllableCharacter::kRollEvent);
    player->nextEventPQ = ControllableCharacter::kNoEvent;
    // Without stamina the same roll is dropped when it is asked for, and does not wait in the slot
    // for stamina to return.
    player->StatComponent.Stamina().SetCurrent(0);
    player->ExecuteRoll();
    EXPECT_EQ(player->nextEventPQ, ControllableCharacter::kNoEvent);
    player->InfoComponent.CurrentlyEventsLocked = false;
    // Stamina is still 0 but the lock is now open, so the attack is refused on the spot. It may
    // leave neither a running event nor a closed lock, or the character would be stuck.
    player->ExecuteAttack();
    EXPECT_EQ(player->executionEventPQ, ControllableCharacter::kNoEvent);
    EXPECT_FALSE(player->InfoComponent.CurrentlyEventsLocked);
}

TEST_F(MainCharacterTest, ABowPaysOneArrowAShotAndTheLastOneLeavesTheInventory) {
    Equip(EquipSlot::FirstWeapon, kHuntingBow);
    player->SetWeapon(kHuntingBow, 0, false);
    player->InfoComponent.CashedWeaponObject->MetaCheckID = kArrows;
    AddToInventory(kArrows, 2);
    // The values are the arrows left after each shot: 2 - 1 = 1, then 1 - 1 = 0. AfterAttack ends
    // each shot, and the lock is opened by hand so that the next one can start.
    for (int left : {1, 0}) {
        player->InfoComponent.CurrentlyEventsLocked = false;
        player->SimpleAttack(3);
        EXPECT_EQ(Op::CheckConsume(kArrows), left);
        player->AfterAttack();
        player->InfoComponent.CurrentlyEventsLocked = false;
    }
    EXPECT_TRUE(PlayerEntity::CurrentCharacter.Inventory.empty());  // the last arrow goes
    EXPECT_TRUE(hud.warnings.empty());
}

TEST_F(MainCharacterTest, UploadsEvery38SecondsExceptWhileDeadOrInABossFight) {
    // Half health makes the uploaded value 50, which cannot be confused with the -1 that marks
    // "nothing uploaded".
    player->StatComponent.Hp().SetCurrent(player->StatComponent.Hp().Max() / 2);
    struct Case {
        const char* name;
        bool dead;
        bool boss;
        bool uploads;
    };
    for (const Case& c : {Case{"alive", false, false, true}, Case{"dead", true, false, false},
                          Case{"boss fight", false, true, false}}) {
        player->sendTime = 0;
        player->dead = c.dead;
        player->InBossFight = c.boss;
        Op::CurrentHealthPercent = -1;
        // The counts fit a step of 0.02 seconds: 1899 steps make 37.98 seconds and 1901 make
        // 38.02. The step that should land on 38 exactly is left open, since a sum of rounded
        // floats may fall on either side.
        for (int i = 0; i < 1899; ++i) player->ExecutePhysic();
        EXPECT_EQ(Op::CurrentHealthPercent, -1) << c.name;
        for (int i = 0; i < 2; ++i) player->ExecutePhysic();
        EXPECT_EQ(Op::CurrentHealthPercent, c.uploads ? 50 : -1) << c.name;
        if (c.uploads) {
            // The timer starts over with the upload, so at most the last step or so is left in it.
            EXPECT_LT(player->sendTime, 0.05f);
        }
        if (!c.uploads) {
            EXPECT_FLOAT_EQ(player->sendTime, 0.0f) << c.name;
        }  // paused, not counted
    }
    player->dead = false;
    player->InBossFight = false;
}

TEST_F(MainCharacterTest, HitsGoWhereTheTargetIsSimulated) {
    engine::SceneObject& streamObject = engine.CreateObject("PlayerStream");
    StreamComponent* stream = streamObject.AddComponent<StreamComponent>();
    engine::SceneObject& targetStreamObject = engine.CreateObject("TargetStream");
    StreamComponent* targetStream = targetStreamObject.AddComponent<StreamComponent>();
    // The defaults describe a plain hit on a local target, and a row names only what differs from
    // that. The names have to follow the order of declaration, as designated initialisers require.
    struct Case {
        const char* name;
        bool dodge = false, parry = false, shield = false, arrow = false;
        bool local = true, targetSync = false, playerSync = false;
        std::string shown = "";  // "" nothing, "#" the number, else the text
        bool hurt = true;        // the target's health falls by the damage
        bool oneHit = false;     // the replica takes a local hit of 1
        std::string streamCall = "";
        bool askedOwner = false;
    };
    // Dodging and parrying cancel a hit without a number, but an arrow cannot be parried. A raised
    // shield changes the text to Block and health still falls. For a remote replica the hit goes
    // out over the player's stream and the replica itself loses just 1. A synced target gets no
    // damage here; its owner is asked to apply it.
    const Case cases[] = {
        {.name = "plain", .shown = "#"},
        {.name = "dodging", .dodge = true, .hurt = false},
        {.name = "parry window", .parry = true, .hurt = false},
        {.name = "arrow in the parry window", .parry = true, .arrow = true, .shown = "#"},
        {.name = "shield up and facing", .shield = true, .shown = "Block"},
        {.name = "remote replica",
         .local = false,
         .playerSync = true,
         .shown = "#",
         .hurt = false,
         .oneHit = true,
         .streamCall = "SimpleDamage"},
        {.name = "owned elsewhere",
         .targetSync = true,
         .shown = "#",
         .hurt = false,
         .askedOwner = true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new id, so its HUD entries and lookups cannot refer to the target of an
        // earlier row.
        const std::string id = "T" + std::to_string(n++);
        auto* target = manager->CreateControlledEntities<RemoteOwnedTarget>(
            id, std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0)));
        ASSERT_NE(target, nullptr);
        target->InfoComponent.GUID = id;
        // The maximum is raised first, so that 10000 fits under it. The loss is later measured
        // from that figure.
        target->StatComponent.Hp().ChangeMaxValue(10000);
        target->StatComponent.Hp().SetCurrent(10000);
        target->MovementComponent->ForceSetPosition({0, 0, 2});
        target->MovementComponent->ForceSetEulerAngles({0, 180, 0});  // facing the player
        target->InfoComponent.Dodge = c.dodge;
        target->InfoComponent.CanParry = c.parry;
        target->InfoComponent.ShieldBlock = c.shield;
        target->InfoComponent.Local = c.local;
        target->InfoComponent.Sync = c.targetSync;
        target->StreamComponent = c.targetSync ? targetStream : nullptr;
        player->InfoComponent.Sync = c.playerSync;
        player->StreamComponent = c.playerSync ? stream : nullptr;
        // The stream is shared and its counter runs on through the rows, so "no call" means
        // unchanged since this point.
        const int calls = stream->callCount();
        hud.shown.clear();

        player->ExecutePhysDamage(id, {0, 1, 1}, c.arrow);

        const int lost = 10000 - target->StatComponent.Hp().Current();
        if (c.shown.empty()) {
            EXPECT_TRUE(hud.shown.empty());
        } else {
            ASSERT_EQ(hud.shown.size(), 1u);
            // Cuts off the id and the colon: for target T0 that is 3 characters, so "T0:57" leaves
            // "57".
            const std::string text = hud.shown[0].substr(id.size() + 1);
            if (c.shown == "#")
                EXPECT_GT(std::stoi(text), 0);
            else
                EXPECT_EQ(text, c.shown);
        }
        if (c.hurt)
            EXPECT_GT(lost, 0);
        else if (c.oneHit)
            EXPECT_EQ(lost, 1);
        else
            EXPECT_EQ(lost, 0);
        if (c.streamCall.empty())
            EXPECT_EQ(stream->callCount(), calls);
        else
            EXPECT_EQ(stream->lastCall(), c.streamCall);
        EXPECT_EQ(target->asked.size(), c.askedOwner ? 1u : 0u);
        // The targets all stand on the same spot, so each one leaves before the next arrives.
        manager->RemoveControlledEntity(id);
    }
    // A character that is gone since the swing found its body.
    hud.shown.clear();
    // The three calls take their target by id, so each has to cope with an id that finds no
    // character.
    player->ExecutePhysDamage("gone", {0, 1, 1}, false);
    player->ExecutePhysicSpellDamage("gone", 50, 5, kBloodSplash);
    player->ExecuteMagicSpellDamage("gone", 50, 5, kBloodSplash);
    EXPECT_TRUE(hud.shown.empty());
}

TEST_F(MainCharacterTest, ShakeBandsAtTheirEdges) {
    struct Case {
        int disbalance;
        int balanceMax;
        float shake;
    };
    // Shake depends on the share of the maximum: none up to 12 of 100, then 0.1 from 13, 0.2 from
    // 50, 0.3 from 70 and 0.4 from 86. 500 of 3937 is about 12.7 percent and still gives none. The
    // last row has a maximum of 0, where the answer has to be 0 and not the result of a division
    // by it.
    for (const Case& c : {Case{0, 100, 0.0f}, Case{500, 3937, 0.0f},  // x exactly 1
                          Case{12, 100, 0.0f}, Case{13, 100, 0.1f}, Case{49, 100, 0.1f},
                          Case{50, 100, 0.2f}, Case{69, 100, 0.2f}, Case{70, 100, 0.3f},
                          Case{85, 100, 0.3f}, Case{86, 100, 0.4f}, Case{10, 0, 0.0f}}) {
        player->StatComponent.Balance().ChangeMaxValue(c.balanceMax);
        EXPECT_FLOAT_EQ(player->StrenghtShake(c.disbalance), c.shake)
            << c.disbalance << " of " << c.balanceMax;
    }
}

TEST_F(MainCharacterTest, AFallOfOneAndAHalfSecondsCostsHalfTheHealth) {
    // Held by reference, so the check at the end reads the health that the fall left: 300 - 150 =
    // 150.
    BaseTickElement& hp = player->StatComponent.Hp();
    hp.ChangeMaxValue(300);
    hp.SetCurrent(300);
    player->FallDamage(1.5);
    EXPECT_EQ(hp.Current(), 150);
}

TEST_F(MainCharacterTest, ALockOnACharacterThatLeftIsDroppedByItsBodysOwner) {
    CharacterEntity* other = Human("Other");
    ASSERT_NE(other, nullptr);
    // The lock is later matched against the owner named by the body, so the body has to carry the
    // id before it is locked.
    other->SkinComponent->SetOnCharWrapperOwnerGUID("Other");
    // Takes the lock collider's transform where the body has one, and the body root otherwise, so
    // the test works with either kind of body.
    engine::Transform* lock =
        other->SkinComponent->LockCollider()
            ? &other->SkinComponent->LockCollider()->attachedObject().transform()
            : other->BodyRoot();
    player->LockTarget(lock);
    ASSERT_TRUE(player->InfoComponent.TargetLocked);
    player->Net_ClearCustomStr("Someone else");
    EXPECT_TRUE(player->InfoComponent.TargetLocked);
    // The registry lets the character go first; its body still names it.
    player->Net_ClearCustomStr("Other");
    EXPECT_FALSE(player->InfoComponent.TargetLocked);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Other"));
}

TEST_F(MainCharacterTest, StatsComeFromThePlayersCalculator) {
    // The set-up took its maxima from 10 and 20s. Matching 30 and 40s afterwards shows that the
    // character reads the calculator anew and does not keep its first values.
    Op::CharacterCalcr().SetCharacteristics(
        CharCharacteristics(30, {40, 40, 40, 40, 40, 40, 40, 40}));
    const CharacterCalculator& calc = Op::CharacterCalcr();
    Op::CharacterCalcr().StatsUpdated.Raise();
    EXPECT_EQ(player->StatComponent.Hp().Max(), calc.GetHPValue());
    EXPECT_EQ(player->StatComponent.Stamina().Max(), calc.GetStaminaValue());
    EXPECT_EQ(player->StatComponent.Balance().Max(), calc.GetBalanceValue());
    // The order counts: physical defence from GetPD comes first, then GetMD.
    EXPECT_EQ(player->StatComponent.Defence, (std::vector<int>{calc.GetPD(), calc.GetMD()}));
    EXPECT_EQ(player->InfoComponent.GUID, kPlayerId);
}

TEST_F(MainCharacterTest, TheAreaSearchFindsEachBodyInReachOnce) {
    // The player has a body too, so it is moved well away from both searches.
    player->MovementComponent->ForceSetPosition({0, 0, -20});
    CharacterEntity* near = Human("Near");
    CharacterEntity* far = Human("Far");
    near->SkinComponent->SetOnCharWrapperOwnerGUID("Near");
    far->SkinComponent->SetOnCharWrapperOwnerGUID("Far");
    far->SkinComponent->MarkNpcBody();  // found as any body is
    near->MovementComponent->ForceSetPosition({0, 0, 1});
    far->MovementComponent->ForceSetPosition({0, 0, 6});
    // A frame passes before the search, so that it meets the bodies at their new places.
    Frames(1);
    const std::vector<EntityWrapper*> found = player->SphereCastWrappers({0, 0, 0}, 1.0f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->OwnerGUID, "Near");
    // A wider sweep reaches the far body too, each once.
    EXPECT_EQ(player->SphereCastWrappers({0, 0, 3}, 3.0f).size(), 2u);
}

TEST_F(MainCharacterTest, TheAreaSearchFindsABodyThroughItsAggroVolume) {
    player->MovementComponent->ForceSetPosition({0, 0, -20});
    CharacterEntity* guard = Human("Guard");
    guard->SkinComponent->SetOnCharWrapperOwnerGUID("Guard");
    guard->MovementComponent->ForceSetPosition({0, 0, 0});
    Frames(1);
    // 2.4 away, a sphere of 1 misses the capsule; the body is within the search's reach.
    EXPECT_TRUE(player->SphereCastWrappers({2.4f, 0, 0}, 1.0f).empty());
    // A volume of radius 4 around the guard covers the point 2.4 away, so the same sphere that
    // found nothing now touches it. The result is still one entry, and it names the guard as the
    // owner.
    guard->SkinComponent->SetRadiusAgr(4);
    guard->SkinComponent->SetActiveAgrColliderPawn(true);
    Frames(1);
    const std::vector<EntityWrapper*> found = player->SphereCastWrappers({2.4f, 0, 0}, 1.0f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->OwnerGUID, "Guard");
}

}  // namespace
}  // namespace tharnvale::testing
