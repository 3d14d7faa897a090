// What a peer's call does here: each call reaches its character operation, and each check
// drops what a cheating or confused peer sends.

#include "game/world/stream_receivers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "game/characters/entity/entity_manager.h"
#include "tests/game/characters/net_fixture.h"

namespace tharnvale::testing {
namespace {

// The NPC a foe's peer simulates, and one simulated here.
const std::string kReplicaNpc = "Bear4";
const std::string kLocalNpc = "Wolf3";
// Stands at x = 300 in SetUp, while kFoeId stands 4 units from the main character. Both are foes,
// so a hit refused from here and accepted from kFoeId differs only in distance.
const std::string kFarFoeId = "0d0d0d0d-0000-4000-8000-000000000004";

// Walks ids 0 to 499 and returns the lowest one whose definitions include the kind, skipping ids
// that have no spell. Nothing found gives nullopt, so a caller must test the result before using
// it.
std::optional<int> SpellWith(SpellDefinition kind) {
    for (int id = 0; id < 500; ++id) {
        const auto spell = CharacterEntity::FetchSpell(id);
        if (!spell) continue;
        for (const SpellDefine& d : spell->SpellDefine)
            if (d.S_Definition == kind) return id;
    }
    return std::nullopt;
}

// Gives the position of the first definition of that kind in the spell's list, which
// AddStackStatus sends as its second int. The spell must exist, which holds for an id that came
// from SpellWith. A spell without the kind gives -1.
int DefineIndex(int spellId, SpellDefinition kind) {
    const auto spell = CharacterEntity::FetchSpell(spellId);
    for (size_t i = 0; i < spell->SpellDefine.size(); ++i)
        if (spell->SpellDefine[i].S_Definition == kind) return static_cast<int>(i);
    return -1;
}

// Sets up six characters: the main one, an ally, a near and a far foe, an NPC simulated here and
// one simulated by the near foe. The tests feed calls straight into the receiver, then read what
// the recording characters or the streams noted.
class StreamReceiversTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        main = Make<RecordingCharacter>(kMainId, {0, 0, 0});
        // The ally and the near foe both stand 4 units from the main character, so distance cannot
        // explain why a call from one passes and the same call from the other is dropped.
        ally = Remote(kAllyId, {4, 0, 0}, true);
        foe = Remote(kFoeId, {0, 0, 4}, false);
        farFoe = Remote(kFarFoeId, {300, 0, 0}, false);
        localNpc = Make<RecordingCharacter>(kLocalNpc, {3, 0, 3});
        localNpc->SetSide(false);
        replicaNpc = Make<RecordingCharacter>(kReplicaNpc, {2, 0, 2});
        replicaNpc->SetSide(false);
        // One combo hit makes 0 the only valid attack index. The tests rely on this: attack 0 is
        // carried out and attack 99 falls outside the move set.
        replicaNpc->InfoComponent.AttackInfo.ComboHits.resize(1);
        StreamComponent& bear = Stream(kReplicaNpc);
        // Marks the foe as the peer that owns this NPC. Broadcasts for it are therefore sent under
        // kFoeId, and that sender may also speak in the NPC's name, as the hate case among the
        // peer faults shows.
        bear.cashedOwnerID = kFoeId;
        replicaNpc->Net_SetStreamComponent(&bear);
        receiver.emplace(*manager);
    }

    // Returns the stream already bound to the character, or else one made on the first request and
    // kept in the map. SetUp binds none to the main character or to the local NPC, so theirs come
    // from the map. Repeated requests give the same stream, which lets a test compare its call
    // count before and after.
    StreamComponent& StreamOf(const std::string& id) {
        CharacterEntity* c = manager->GetCharacterEntity(id);
        if (c && c->StreamComponent) return *c->StreamComponent;
        // Characters owned here: the stream a request arrives on.
        StreamComponent*& s = owned[id];
        // The reference points into the map, whose operator[] creates a missing entry as null, so
        // this assignment is also what stores the new stream for later requests.
        if (!s) s = &Stream(id);
        return *s;
    }
    // The nickname carries the sender's character id, which is what the side, reach and ownership
    // cases vary. The sender is marked as owning the stream in every test here, so none of them
    // covers one that does not.
    static StreamSender From(const std::string& nickname, std::uint64_t actor = 7) {
        StreamSender s;
        s.actor = actor;
        s.nickname = nickname;
        s.ownsStream = true;
        return s;
    }
    // Call it only with the ids that SetUp creates as RecordingCharacter: the main character and
    // the two NPCs. The cast result is dereferenced directly, so another id breaks the test
    // instead of failing an expectation.
    RecordingCharacter& Rec(const std::string& id) {
        return *dynamic_cast<RecordingCharacter*>(manager->GetCharacterEntity(id));
    }

    RecordingCharacter* main = nullptr;
    NetCharacterEntity* ally = nullptr;
    NetCharacterEntity* foe = nullptr;
    NetCharacterEntity* farFoe = nullptr;
    RecordingCharacter* localNpc = nullptr;
    RecordingCharacter* replicaNpc = nullptr;
    // Holds plain pointers and frees nothing. Only StreamOf fills it, for characters that have no
    // stream bound.
    std::map<std::string, StreamComponent*> owned;
    // An optional because it is built at the end of SetUp from the manager, not along with the
    // fixture. Each test gets a new fixture and so a new receiver, whose dropped count starts at
    // 0.
    std::optional<WorldStreamReceiver> receiver;
};

// Ints, Floats and Flag each fill one field and leave the others at their defaults. A call that
// needs more starts from one of them and adds to it, as the DisBalanced case adds a flag to
// Floats({20}).
StreamCallArgs Ints(std::vector<int> ints) {
    StreamCallArgs a;
    a.ints = std::move(ints);
    return a;
}
StreamCallArgs Floats(std::vector<float> floats) {
    StreamCallArgs a;
    a.floats = std::move(floats);
    return a;
}
StreamCallArgs Flag(bool flag) {
    StreamCallArgs a;
    a.flag = flag;
    return a;
}
// The ints are damage, then stagger. The meaning of the string depends on the call: SimpleDamage
// arrives on the attacker's stream and names the target, while SimpleDamageAsOther arrives on the
// target's stream and names the attacker. Hit(kFoeId, 40, 0) on the wolf's stream is thus recorded
// by the wolf as damage from the foe.
StreamCallArgs Hit(const std::string& target, int damage, int stagger) {
    StreamCallArgs a;
    a.strings = {target};
    a.ints = {damage, stagger};
    a.vectors = {{0, 1, 0}};
    return a;
}
// A valid restore has three amounts in intArray, so Restore({10, 0}) builds one of the wrong
// length. The target string is left out for SendRestore, where the stream itself says who is
// restored, and given for the Restore broadcast, which arrives on the giver's stream.
StreamCallArgs Restore(std::vector<int> values, std::string target = {}, int effect = -1) {
    StreamCallArgs a;
    if (!target.empty()) a.strings = {target};
    a.ints = {effect};
    a.intArray = std::move(values);
    return a;
}

// Broadcasts of the foe's NPC reach the replica's operations; requests reach the ones owned
// here.
TEST_F(StreamReceiversTest, EachCallReachesItsOperation) {
    struct Case {
        StreamCall call;
        std::string streamOf;
        StreamCallArgs args;
        std::string recorded;  // the operation the recording character saw last
        // The foe is the default because it owns the replica NPC that most rows address. The two
        // restore rows name the ally instead, since a foe's restore is refused.
        std::string from = kFoeId;
    };
    // All rows run against one set of characters and one receiver, so a row starts from whatever
    // the rows above it left behind.
    const Case cases[] = {
        {StreamCall::ExecuteParry, kReplicaNpc, {}, "Parry"},
        {StreamCall::ExecuteRoll, kReplicaNpc, Floats({0.5f, -1}), "Roll 0.500000 -1.000000"},
        {StreamCall::ExecuteAttack, kReplicaNpc, Ints({0}), "Attack 0"},
        {StreamCall::ExecuteSealedSpell, kReplicaNpc, Ints({1}), "Sealed 1"},
        {StreamCall::WallBreak, kReplicaNpc, {}, "WallBreak"},
        {StreamCall::RotateWhenMoving, kReplicaNpc, Floats({45}), "Rotate 45.000000"},
        {StreamCall::UnEquipWeapon, kReplicaNpc, {}, "UnEquipWeapon"},
        {StreamCall::UnEquipWear, kReplicaNpc, Ints({2}), "UnEquip 2"},
        {StreamCall::SetWear, kReplicaNpc, Ints({int(kIronHelm), 1}),
         "EquipWear " + std::to_string(kIronHelm) + " 1"},
        {StreamCall::SetWeapon, kReplicaNpc, Ints({int(kIronSword), 2}),
         "SetWeapon " + std::to_string(kIronSword) + " 2"},
        {StreamCall::DisBalanced, kReplicaNpc,
         [] {
             // Needs both a float and the flag, so the recorded text shows that each arrived: 20
             // as the amount and true as "forward".
             StreamCallArgs a = Floats({20});
             a.flag = true;
             return a;
         }(),
         "Disbalanced 20.000000 forward"},
        {StreamCall::Death, kReplicaNpc, {}, "Death"},
        {StreamCall::Ressurection, kReplicaNpc, {}, "Ressurection"},
        {StreamCall::Resed, kReplicaNpc, {}, "Resed"},
        {StreamCall::ExecuteHealing, kReplicaNpc, {}, "Healing"},
        {StreamCall::SendLockTarget, kReplicaNpc,
         [] {
             // This text means no target and is recorded as "Lock none". CharacterIdForms shows
             // that it does not pass as a character id, so the lock call has to accept it apart
             // from ordinary ids.
             StreamCallArgs a;
             a.strings = {"noTm"};
             return a;
         }(),
         "Lock none"},
        {StreamCall::SimpleDamage, kReplicaNpc, Hit(kMainId, 30, 5),
         "Damage " + kReplicaNpc + " 30 5"},
        {StreamCall::SetState, kReplicaNpc,
         [] {
             // The hate list travels as two parallel arrays, ids in stringArray and values in
             // intArray. Here it has one entry, the main character with 12.
             StreamCallArgs a = Ints({80});
             a.floats = {0};
             a.stringArray = {kMainId};
             a.intArray = {12};
             return a;
         }(),
         "SetState 80 1"},
        {StreamCall::AnswerTransfer, kReplicaNpc, Flag(true), "Transfer granted"},
        {StreamCall::SimpleDamageAsOther, kLocalNpc, Hit(kFoeId, 40, 0),
         "Damage " + kFoeId + " 40 0"},
        {StreamCall::AddHate, kLocalNpc,
         [] {
             // The string names who earns the hate and the stream says which NPC feels it, so the
             // foe gains 15 with the wolf.
             StreamCallArgs a = Ints({15});
             a.strings = {kFoeId};
             return a;
         }(),
         "Hate " + kFoeId + " 15"},
        {StreamCall::ManaBurn, kMainId, Ints({25}), "ManaBurn 25"},
        {StreamCall::SendRestore, kMainId, Restore({10, 5, 0}), "Restore 10 5 0", kAllyId},
        {StreamCall::Restore, kAllyId, Restore({7, 0, 0}, kMainId), "Restore 7 0 0", kAllyId},
        {StreamCall::DropTarget, kMainId, {}, "DropLock"},
    };
    for (const Case& c : cases) {
        // Two broadcasts take effect on someone other than the stream's character: SimpleDamage on
        // the bear's stream hits the main character, and Restore on the ally's stream restores the
        // main character. Every other row is recorded by the character whose stream it came on.
        const std::string& recorder = c.call == StreamCall::Restore        ? kMainId
                                      : c.call == StreamCall::SimpleDamage ? kMainId
                                                                           : c.streamOf;
        // Without this, a call that was dropped could still match an operation recorded by an
        // earlier row.
        Rec(recorder).calls.clear();
        receiver->Apply(StreamOf(c.streamOf), c.call, c.args, From(c.from));
        EXPECT_EQ(Rec(recorder).Last(), c.recorded) << StreamCallName(c.call);
    }
    // Checked once after the loop because the count adds up over all rows. A single refusal
    // anywhere in the table makes it nonzero, and the message shows the last warning.
    EXPECT_EQ(receiver->dropped(), 0) << receiver->lastWarning();
}

// Covers calls whose effect is a stored value and not a recorded operation, so the test reads the
// character, the manager and the room service directly.
TEST_F(StreamReceiversTest, ValuesReachTheCharacterState) {
    receiver->Apply(*ally->StreamComponent, StreamCall::ChangedCurrentPercentHp, Floats({0.25f}),
                    From(kAllyId));
    EXPECT_NEAR(ally->StatComponent.Hp().Percent(), 0.25f, 1e-3f);
    StreamCallArgs defence;
    defence.intArray = {11, 12, 13, 14};
    receiver->Apply(*ally->StreamComponent, StreamCall::SetDefence, defence, From(kAllyId));
    EXPECT_EQ(manager->GetDefence(kAllyId), defence.intArray);
    receiver->Apply(*ally->StreamComponent, StreamCall::SetSide, Flag(false), From(kAllyId));
    EXPECT_FALSE(ally->SkinComponent->Ally());
    // HostProgress is static and outlives a test. Setting it to unknown first means that the 4
    // read below can only come from this call.
    RoomServiceManager::HostProgress = RoomServiceManager::kUnknownProgress;
    receiver->Apply(StreamOf(kMainId), StreamCall::SetGlobalProgress, Ints({4}), From(kAllyId));
    EXPECT_EQ(RoomServiceManager::HostProgress, 4);
}

// An answer goes out on the stream the question came in on, so the test looks at that stream's
// last call.
TEST_F(StreamReceiversTest, QuestionsAreAnsweredToTheAsker) {
    struct Case {
        StreamCall call;
        std::string streamOf;
        std::string answer;
    };
    const Case cases[] = {
        {StreamCall::SetGUIDAsk, kLocalNpc, "SetGUID"},
        {StreamCall::SetSideAsk, kMainId, "SetSide"},
        {StreamCall::GetDefence, kMainId, "SetDefence"},
        {StreamCall::GetStatsAI, kLocalNpc, "SendLockTarget"},  // after "SetState"
    };
    for (const Case& c : cases) {
        StreamComponent& s = StreamOf(c.streamOf);
        // Two rows share the main character's stream, so the count is taken anew for each row. It
        // must grow, but not by exactly one, because GetStatsAI answers with two calls.
        const int before = s.callCount();
        receiver->Apply(s, c.call, {}, From(kAllyId));
        EXPECT_EQ(s.lastCall(), c.answer) << StreamCallName(c.call);
        EXPECT_GT(s.callCount(), before);
    }
}

// The asking peer sends no arguments; canHandOver on the local NPC alone decides the outcome. A
// refusal leaves no recorded operation, which Last() reports as an empty string.
TEST_F(StreamReceiversTest, TakeoverIsTheOwnersDecision) {
    for (bool grants : {true, false}) {
        localNpc->canHandOver = grants;
        // The granting pass runs first, so its "HandedOver" would still be there in the refusing
        // pass if the list were not emptied.
        localNpc->calls.clear();
        receiver->Apply(StreamOf(kLocalNpc), StreamCall::CanBeUsedFromOther, {}, From(kAllyId));
        EXPECT_EQ(localNpc->Last(), grants ? "HandedOver" : "") << grants;
    }
}

// Many rows come in pairs that differ in one respect, so a refusal can be traced to one rule. A
// buff, for example, passes from an ally and is dropped from a foe, and a debuff the other way
// round.
TEST_F(StreamReceiversTest, PeerFaultsAreDroppedWithAWarning) {
    const std::optional<int> buff = SpellWith(SpellDefinition::Buff);
    const std::optional<int> debuff = SpellWith(SpellDefinition::DeBuff);
    // The table below dereferences both optionals while it is being built, so the test has to stop
    // here if the game data lacks either kind of spell.
    ASSERT_TRUE(buff && debuff);
    // Looks the index up in the spell data, so the pair always points at a definition of the
    // wanted kind. The row with index 99 skips this helper in order to point outside the list.
    auto status = [](int spell, SpellDefinition kind) {
        return Ints({spell, DefineIndex(spell, kind)});
    };
    struct Case {
        const char* what;
        StreamCall call;
        std::string streamOf;
        std::string from;
        StreamCallArgs args;
        std::string victim;  // whose operations show whether it applied
        bool applied;
    };
    // Read from the default settings, which the fixture's receiver also uses, so cap + 1 stays
    // exactly one above the limit if the default changes.
    const int cap = WorldStreamReceiver::Settings{}.amountCap;
    const Case cases[] = {
        {"a foe's hit within reach", StreamCall::SimpleDamage, kFoeId, kFoeId, Hit(kMainId, 30, 0),
         kMainId, true},
        {"an ally's hit", StreamCall::SimpleDamage, kAllyId, kAllyId, Hit(kMainId, 30, 0), kMainId,
         false},
        {"a foe's hit from beyond reach", StreamCall::SimpleDamage, kFarFoeId, kFarFoeId,
         Hit(kMainId, 30, 0), kMainId, false},
        {"a hit of negative damage", StreamCall::SimpleDamage, kFoeId, kFoeId, Hit(kMainId, -30, 0),
         kMainId, false},
        {"a hit above the cap", StreamCall::Damage, kFoeId, kFoeId,
         [&] {
             // One above the cap is the smallest amount that has to be refused. This call also
             // gets a third int, which Hit does not supply.
             StreamCallArgs a = Hit(kMainId, cap + 1, 0);
             a.ints.push_back(-1);
             return a;
         }(),
         kMainId, false},
        {"a target that is no character id", StreamCall::SimpleDamage, kFoeId, kFoeId,
         Hit("../../etc", 30, 0), kMainId, false},
        {"a hit on an NPC by the sender itself", StreamCall::SimpleDamageAsOther, kLocalNpc, kFoeId,
         Hit(kFoeId, 30, 0), kLocalNpc, true},
        {"hate in the name of the sender's NPC", StreamCall::AddHate, kLocalNpc, kFoeId,
         [] {
             // The bear belongs to the foe, so the foe may add hate in its name. A hit in the
             // bear's name is still refused in the next row, because SetUp puts both NPCs on the
             // same side.
             StreamCallArgs a = Ints({15});
             a.strings = {kReplicaNpc};
             return a;
         }(),
         kLocalNpc, true},
        {"a hit on an NPC by an NPC of its side", StreamCall::SimpleDamageAsOther, kLocalNpc,
         kFoeId, Hit(kReplicaNpc, 30, 0), kLocalNpc, false},
        {"a hit on an NPC in another player's name", StreamCall::SimpleDamageAsOther, kLocalNpc,
         kFoeId, Hit(kAllyId, 30, 0), kLocalNpc, false},
        {"hate in another player's name", StreamCall::AddHate, kLocalNpc, kFoeId,
         [] {
             // The ally is neither the sender nor an NPC the sender owns, so the name alone is
             // enough to have the call dropped.
             StreamCallArgs a = Ints({15});
             a.strings = {kAllyId};
             return a;
         }(),
         kLocalNpc, false},
        {"an ally's restore", StreamCall::SendRestore, kMainId, kAllyId, Restore({10, 0, 0}),
         kMainId, true},
        {"a foe's restore", StreamCall::SendRestore, kMainId, kFoeId, Restore({10, 0, 0}), kMainId,
         false},
        {"a restore of the wrong length", StreamCall::SendRestore, kMainId, kAllyId,
         Restore({10, 0}), kMainId, false},
        {"a foe's restore broadcast", StreamCall::Restore, kFoeId, kFoeId,
         Restore({10, 0, 0}, kMainId), kMainId, false},
        {"an ally's buff", StreamCall::AddStackStatus, kMainId, kAllyId,
         status(*buff, SpellDefinition::Buff), kMainId, true},
        {"a foe's buff", StreamCall::AddStackStatus, kMainId, kFoeId,
         status(*buff, SpellDefinition::Buff), kMainId, false},
        {"a foe's debuff", StreamCall::AddStackStatus, kMainId, kFoeId,
         status(*debuff, SpellDefinition::DeBuff), kMainId, true},
        {"an ally's debuff", StreamCall::AddStackStatus, kMainId, kAllyId,
         status(*debuff, SpellDefinition::DeBuff), kMainId, false},
        {"a definition outside the spell", StreamCall::AddStackStatus, kMainId, kAllyId,
         Ints({*buff, 99}), kMainId, false},
        {"a foe's mana burn", StreamCall::ManaBurn, kMainId, kFoeId, Ints({20}), kMainId, true},
        {"an ally's mana burn", StreamCall::ManaBurn, kMainId, kAllyId, Ints({20}), kMainId, false},
        {"a negative mana burn", StreamCall::ManaBurn, kMainId, kFoeId, Ints({-20}), kMainId,
         false},
        {"an ally's lock break", StreamCall::DropTarget, kMainId, kAllyId, {}, kMainId, false},
        {"a broadcast for this player's own character",
         StreamCall::Death,
         kMainId,
         kFoeId,
         {},
         kMainId,
         false},
        {"an attack outside the move set", StreamCall::ExecuteAttack, kReplicaNpc, kFoeId,
         Ints({99}), kReplicaNpc, false},
        {"an unknown item", StreamCall::SetWeapon, kReplicaNpc, kFoeId, Ints({987654, 0}),
         kReplicaNpc, false},
        {"a slot outside the equipment", StreamCall::UnEquipWear, kReplicaNpc, kFoeId, Ints({13}),
         kReplicaNpc, false},
        {"an unknown spell", StreamCall::CastSpell, kReplicaNpc, kFoeId, Ints({99999}), kReplicaNpc,
         false},
        {"a hate list ranking a later arrival below the first", StreamCall::SetState, kReplicaNpc,
         kFoeId,
         [] {
             // A value below zero can be valid: the second of two entries passes with -1. The row
             // after this one shows the limit, where a list with a single entry is refused for
             // -40.
             StreamCallArgs a = Ints({80});
             a.floats = {0};
             a.stringArray = {kFoeId, kAllyId};
             a.intArray = {0, -1};
             return a;
         }(),
         kReplicaNpc, true},
        {"a hate value below any arrival's rank", StreamCall::SetState, kReplicaNpc, kFoeId,
         [] {
             StreamCallArgs a = Ints({80});
             a.floats = {0};
             a.stringArray = {kFoeId};
             a.intArray = {-40};
             return a;
         }(),
         kReplicaNpc, false},
        {"a hate list with a bad id", StreamCall::SetState, kReplicaNpc, kFoeId,
         [] {
             // One bad id refuses the whole SetState, including its otherwise valid 80, so the NPC
             // records nothing.
             StreamCallArgs a = Ints({80});
             a.floats = {0};
             a.stringArray = {"not an id!"};
             a.intArray = {1};
             return a;
         }(),
         kReplicaNpc, false},
    };
    for (const Case& c : cases) {
        RecordingCharacter& victim = Rec(c.victim);
        victim.calls.clear();
        // The count keeps growing from row to row, so each row compares with its own starting
        // value: an applied call must leave it alone and a refused one must add exactly one.
        const int dropped = receiver->dropped();
        receiver->Apply(StreamOf(c.streamOf), c.call, c.args, From(c.from, 9));
        EXPECT_EQ(!victim.calls.empty(), c.applied) << c.what << ": " << receiver->lastWarning();
        EXPECT_EQ(receiver->dropped(), dropped + (c.applied ? 0 : 1)) << c.what;
        if (!c.applied) {
            // Checked only for refused rows, because after an applied call lastWarning can still
            // hold the text of an earlier row. The warning has to name both the call and the
            // sender.
            EXPECT_NE(receiver->lastWarning().find(StreamCallName(c.call)), std::string::npos)
                << c.what;
            EXPECT_NE(receiver->lastWarning().find(c.from), std::string::npos) << c.what;
        }
    }
}

// Five faults from the foe and one from the ally make six drops but only two log lines. The limit
// applies to the log alone; the dropped count still takes in every fault.
TEST_F(StreamReceiversTest, RepeatedFaultsWarnOncePerSenderAndCall) {
    // Removes what set-up logged, so the loop below counts only lines written by this test.
    log.Clear();
    for (int i = 0; i < 5; ++i)
        receiver->Apply(StreamOf(kMainId), StreamCall::ManaBurn, Ints({-1}), From(kFoeId));
    receiver->Apply(StreamOf(kMainId), StreamCall::ManaBurn, Ints({-1}), From(kAllyId, 8));
    int warnings = 0;
    for (const engine::LogLine& line : log.lines())
        if (line.level == engine::LogLevel::Warning &&
            line.text.find("dropped \"ManaBurn\"") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(receiver->dropped(), 6);
}

// "Ghost9" has a valid id form but no character behind it. It is tried first as the stream's own
// character and then as the target of a registered foe's hit. Neither counts as a fault, unlike a
// malformed id, which adds to dropped().
TEST_F(StreamReceiversTest, UnregisteredIdsAreDroppedSilently) {
    StreamComponent& stranger = Stream("Ghost9");
    receiver->Apply(stranger, StreamCall::Death, {}, From(kFoeId));
    receiver->Apply(*foe->StreamComponent, StreamCall::SimpleDamage, Hit("Ghost9", 5, 0),
                    From(kFoeId));
    EXPECT_EQ(receiver->dropped(), 0);
}

// The accepted rows are a hexadecimal GUID, a name ending in a number, with or without '#' before
// it, and a name ending in "boss". Spaces inside a name pass. A bare name, a number without a
// name, a slash, a '#' in the middle and a GUID with a letter beyond f do not.
TEST_F(StreamReceiversTest, CharacterIdForms) {
    struct Case {
        const char* id;
        bool form;
    };
    for (const Case& c :
         {Case{"0a0a0a0a-0000-4000-8000-000000000001", true}, Case{"Villager3", true},
          Case{"Villager#12", true}, Case{"Wolfboss", true}, Case{"Skeleton Archer7", true},
          Case{"", false}, Case{"Villager", false}, Case{"#3", false}, Case{"a/b3", false},
          Case{"0a0a0a0a-0000-4000-8000-00000000000Z", false}, Case{"Vil#lager3", false},
          Case{"noTm", false}})
        EXPECT_EQ(WorldStreamReceiver::IsCharacterIdForm(c.id), c.form) << c.id;
}

TEST_F(StreamReceiversTest, AvatarsAndNpcStreamsComeAndGo) {
    StreamComponent& own = Stream(kMainId);
    receiver->AvatarStarted(own);
    // Runs the work queued on the application, so a character created late by AvatarStarted would
    // already exist when the next line checks that the recording one is still in place.
    app.DrainAll();
    EXPECT_TRUE(dynamic_cast<RecordingCharacter*>(manager->GetCharacterEntity(kMainId)));
    EXPECT_EQ(receiver->dropped(), 1);

    receiver->AvatarGone(kMainId);  // this player's own avatar: nothing goes
    EXPECT_NE(manager->GetCharacterEntity(kMainId), nullptr);
    receiver->AvatarGone(kAllyId);
    EXPECT_EQ(manager->GetCharacterEntity(kAllyId), nullptr);
    // When a peer's avatar goes, the remaining main character is told to forget it, besides the
    // manager dropping it.
    EXPECT_EQ(main->Last(), "Forget " + kAllyId);

    RecordingCharacter* wolf = localNpc;
    StreamComponent& wolfStream = Stream(kLocalNpc);
    receiver->NpcStreamBound(wolfStream, kLocalNpc);
    // SetUp gave the wolf no stream, so this exact address can only come from the binding call.
    EXPECT_EQ(wolf->StreamComponent.get(), &wolfStream);
    receiver->NpcStreamBound(Stream(kFoeId), kFoeId);  // a player's id: refused
    EXPECT_NE(foe->StreamComponent.get(), nullptr);
    // One refusal comes from starting an avatar for this player's own id and one from binding an
    // NPC stream to a player's id. The two AvatarGone calls and the wolf's binding add none.
    EXPECT_EQ(receiver->dropped(), 2);
}

// The fixture's manager was made before the installation, so the test replaces it with a new one
// to see the receiver come and go. Once it is destroyed, neither manager nor receiver may be used
// in this test.
TEST_F(StreamReceiversTest, EntityManagerInstallsTheReceiverWhileItLives) {
    InstallStreamReceivers();
    engine::Destroy(&manager->gameObject());
    // Destroy only takes effect during a frame. Without this step Current() could still find the
    // old manager instead of making a new one.
    engine.Frame(kStep);
    EntityManager& fresh = Singleton<EntityManager>::Current();
    EXPECT_NE(dynamic_cast<WorldStreamReceiver*>(IStreamReceiver::Current()), nullptr);
    engine::Destroy(&fresh.gameObject());
    engine.Frame(kStep);
    EXPECT_EQ(IStreamReceiver::Current(), nullptr);
    // The maker is static, so it is reset here; otherwise managers in later tests would install
    // receivers too.
    EntityManager::SetStreamReceiverMaker(nullptr);
}

}  // namespace
}  // namespace tharnvale::testing
