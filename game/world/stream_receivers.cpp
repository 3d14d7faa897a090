/*
 * Checks the calls that arrive over a room's streams and plays the accepted ones on the characters
 * here, mostly through EntityManager. Apply gathers the stream's character and the sender's into a
 * Context, and Run tests ids, ranges and sides before it acts or answers on the same stream.
 * Refusals with a reason go to Drop, which counts them and limits how often they are logged.
 * Avatar and NPC streams are bound to characters by separate methods that test the name first.
 * InstallStreamReceivers hands EntityManager the maker of these receivers.
 */
#include "game/world/stream_receivers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/text/number_text.h"
#include "engine/core/time.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/net/net_character_entity.h"
#include "game/data/index_vocabulary.h"
#include "game/data/pool/entity_objects_system.h"
#include "game/online/room_service_manager.h"
#include "game/online/stream_component.h"
#include "game/online/stream_wire.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/world/global_fog_master.h"

namespace tharnvale {

using engine::Log;

namespace {

constexpr std::string_view kMobSuffix = "boss";
// The restore array: HP, mana, stamina.
constexpr size_t kRestoreLength = 3;
constexpr float kMaxTurnDegrees = 360.0f;

bool IsHex(char c) {
    // The cast is needed because the character tests are undefined for negative values other than
    // EOF, and a plain char may be negative for bytes above 127.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Accepts the 8-4-4-4-12 form: 36 characters with dashes at positions 8, 13, 18 and 23 and hex
// digits of either case in the others. A dash anywhere else fails, because it is not a hex digit.
bool IsGuid(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? id[i] != '-' : !IsHex(id[i])) return false;
    }
    return true;
}

bool IsKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == ' ';
}

std::string Quote(const std::string& text) {
    // A peer's text goes to the log: bounded and without control characters.
    std::string shown;
    for (char c : text.substr(0, 64))
        shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    // A text of exactly 64 bytes is shown whole; one of 65 shows its first 64 and then the dots.
    return "'" + shown + (text.size() > 64 ? "...'" : "'");
}

// True for the local player's character and for a remote player's, whichever side they are on.
// Foes and the removal check both depend on this split between players and NPCs.
bool IsPlayer(const CharacterEntity& c) {
    return c.InfoComponent.GUID == PlayerEntity::MainCharacterGUID() ||
           dynamic_cast<const NetCharacterEntity*>(&c) != nullptr;
}

// Whether the character is a friend of the local player; none while a remote player's side
// has not been answered.
std::optional<bool> FriendOfLocal(const CharacterEntity& c) {
    if (c.InfoComponent.GUID == PlayerEntity::MainCharacterGUID()) return true;
    if (const auto* remote = dynamic_cast<const NetCharacterEntity*>(&c)) {
        if (!remote->sideKnown) return std::nullopt;
        // Exactly one of the two flags makes a friend: ownerAlly true with inverse false gives
        // true, while both true or both false gives false.
        return remote->inverse != remote->ownerAlly;
    }
    // A character without a skin component has no side to read and counts as no friend.
    return c.SkinComponent ? c.SkinComponent->Ally() : false;
}

// True for foes, false for allies, none when a side is not known yet.
std::optional<bool> Foes(const CharacterEntity& a, const CharacterEntity& b) {
    if (&a == &b) return false;
    // A player and an NPC are foes whatever their sides, so a remote player's unanswered side does
    // not hold up hits between them. Only two players or two NPCs go on to the comparison of
    // sides.
    if (IsPlayer(a) != IsPlayer(b)) return true;
    const std::optional<bool> fa = FriendOfLocal(a);
    const std::optional<bool> fb = FriendOfLocal(b);
    if (!fa || !fb) return std::nullopt;
    // Both sides are measured from the local player, so equal answers mean allies: two characters
    // that are both unfriendly to the local player are not foes of each other.
    return *fa != *fb;
}

// Tells whether this peer decides what happens to the character. A remote player's never counts;
// an NPC counts when its stream belongs to this peer or when it has no stream at all.
bool OwnedHere(const CharacterEntity& c) {
    if (c.InfoComponent.GUID == PlayerEntity::MainCharacterGUID()) return true;
    if (dynamic_cast<const NetCharacterEntity*>(&c)) return false;
    const StreamComponent* stream = c.StreamComponent.get();
    return !stream || stream->IsMine();
}

bool IsSpell(int id) {
    return id >= 0 && CharacterEntity::FetchSpell(id) != nullptr;
}

// The sign is tested before the cast: -1 would otherwise become 4294967295 and be looked up as an
// item number.
bool IsItem(int id) {
    return id >= 0 &&
           Singleton<EntityObjectsSystem>::Current().GetMetaItem(static_cast<std::uint32_t>(id));
}

// -1 is "no effect".
// A hit seen over the room: who struck whom, by the striker's name where the room gave one.
void LogHit(const std::string& target, const CharacterEntity* striker, const std::string& strikerId,
            int damage) {
    // The id stands in both when the striker is not registered here and when its nickname is
    // empty, so the log line always has a name or id to print.
    const std::string& name = striker && !striker->InfoComponent.NickNameCharacter.empty()
                                  ? striker->InfoComponent.NickNameCharacter
                                  : strikerId;
    Log::Info("stream: " + target + " hit by " + name + " for " + std::to_string(damage));
}

bool IsEffect(int id) {
    // Accepted before the pool is touched, so a call without an effect passes even when no pool is
    // loaded. With no pool or no storage, other ids are refused.
    if (id == -1) return true;
    PoolManager* pool = Singleton<EntityObjectsSystem>::Current().poolManager();
    const auto& storage = pool ? pool->assetPoolObjectsStorage() : nullptr;
    return storage && storage->PathOf(id) != nullptr;
}

}  // namespace

// Judges only the shape of an id, not whether such a character exists; the callers look that up
// afterwards. Ids come from other peers, so the length is bounded before the characters are read.
bool WorldStreamReceiver::IsCharacterIdForm(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    if (IsGuid(id)) return true;
    for (char c : id)
        if (!IsKeyChar(c) && c != '#') return false;
    // An NPC: its key, "#" marks of a renamed placement, then its index; or key + "boss".
    if (id.size() > kMobSuffix.size() && id.ends_with(kMobSuffix)) return true;
    // Reads the id from its end: digits first, then # marks, and what is left is the key. For
    // "wolf##12", end stops at 6 and key at 4, leaving "wolf", which passes.
    size_t end = id.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(id[end - 1]))) --end;
    // An id without a closing digit has no index and fails, so "wolf" is refused; so is "boss"
    // alone, since the suffix test above wants something before it.
    if (end == id.size()) return false;
    size_t key = end;
    while (key > 0 && id[key - 1] == '#') --key;
    // The key may not be empty, so "#3" fails, and it may not hold a # of its own, so "a#b#1"
    // fails: its key would be "a#b".
    if (key == 0) return false;
    for (size_t i = 0; i < key; ++i)
        if (id[i] == '#') return false;
    return true;
}

// Lives only for one Apply call, because it holds references to that call's arguments. Both
// character pointers may be null.
struct WorldStreamReceiver::Context {
    StreamComponent& stream;
    StreamCall call;
    const StreamCallArgs& args;
    const StreamSender& sender;
    std::string id;                         // the stream's character id
    CharacterEntity* self = nullptr;        // its character here, if registered
    CharacterEntity* senderChar = nullptr;  // the sending player's character here
};

WorldStreamReceiver::WorldStreamReceiver(EntityManager& manager)
    : WorldStreamReceiver(manager, Settings{}) {}

WorldStreamReceiver::WorldStreamReceiver(EntityManager& manager, Settings settings)
    : manager_(manager), settings_(settings) {}

// The count and the last warning text are updated for each refused call; only the log line is
// limited, separately for each pair of sender and call kind.
void WorldStreamReceiver::Drop(const StreamSender& sender, StreamCall call,
                               const std::string& value) {
    ++dropped_;
    lastWarning_ = "stream: dropped \"" + std::string(StreamCallName(call)) + "\" from " +
                   Quote(sender.nickname) + " (actor " + std::to_string(sender.actor) +
                   "): " + value;
    const double now = engine::Time::realtimeSinceStartup();
    auto [it, first] = lastWarned_.try_emplace({sender.actor, call}, now);
    // The stored time moves only when a line is logged, so a steady flow still logs once per
    // period. With a period of 5 seconds, drops at 0, 3 and 6 log at 0 and 6.
    if (!first && now - it->second < settings_.warningSeconds) return;
    it->second = now;
    Log::Warning(lastWarning_);
}

void WorldStreamReceiver::Apply(StreamComponent& stream, StreamCall call,
                                const StreamCallArgs& args, const StreamSender& sender) {
    Context c{stream, call, args, sender, stream.guid()};
    c.self = manager_.GetCharacterEntity(c.id);
    // The sender's nickname doubles as the id of its character. If none is registered under it,
    // senderChar stays null and relation refuses the requests that depend on it.
    c.senderChar = manager_.GetCharacterEntity(sender.nickname);
    Run(c);
}

// Returns false for a refused call and also for a named target that is not here; true covers calls
// that were carried out and calls ignored because their character is missing. Apply does not use
// the result.
bool WorldStreamReceiver::Run(Context& c) {
    const StreamCallArgs& a = c.args;
    EntityManager& m = manager_;
    const std::string& main = PlayerEntity::MainCharacterGUID();
    const int cap = settings_.amountCap;
    // Returns false so that a case can log its reason and leave in a single return statement.
    auto drop = [&](const std::string& why) {
        Drop(c.sender, c.call, why);
        return false;
    };
    // Zero and the cap itself both pass; negative values do not, so damage cannot heal and a
    // restore cannot hurt.
    auto amount = [cap](long long v) { return v >= 0 && v <= cap; };
    // This and the next three readers give a zero or empty value for an argument the sender left
    // out. A short message therefore never reads past the end of an array, and its missing values
    // go through the same checks as sent ones.
    auto intAt = [&a](size_t i) { return i < a.ints.size() ? a.ints[i] : 0; };
    auto floatAt = [&a](size_t i) { return i < a.floats.size() ? a.floats[i] : 0.0f; };
    auto stringAt = [&a](size_t i) { return i < a.strings.size() ? a.strings[i] : std::string(); };
    auto vectorAt = [&a](size_t i) {
        return i < a.vectors.size() ? a.vectors[i] : engine::Vector3::zero();
    };
    const StreamDirection direction = StreamCallDirection(c.call);
    // Requests to the owner may rightly name this player's own character, so the next test covers
    // only the other directions. SetGUID is excepted because its case writes to no character.
    const bool broadcast = direction != StreamDirection::ToOwner;

    // Whom the stream's call writes: never this player's own character from another peer.
    if (broadcast && !c.id.empty() && c.id == main && c.call != StreamCall::SetGUID)
        return drop("it names this player's own character " + Quote(c.id));
    // An empty id skips this test and the one above, and a well-formed id may still be
    // unregistered, so cases that use self directly have to test it for null.
    if (!c.id.empty() && !IsCharacterIdForm(c.id))
        return drop("the stream's id " + Quote(c.id) + " is not a character id");

    // A named target: of the id forms; one not registered here is dropped silently.
    auto target = [&](const std::string& id, CharacterEntity*& out) {
        if (!IsCharacterIdForm(id)) return drop("target " + Quote(id) + " is not a character id");
        out = m.GetCharacterEntity(id);
        return out != nullptr;
    };
    // A hit on a character owned here only from a foe within reach.
    auto hitAllowed = [&](const CharacterEntity* attacker, const CharacterEntity& victim,
                          const std::string& attackerId) {
        // A victim owned by another peer passes at once: side and reach are tested only where the
        // damage falls on a character this peer decides for.
        if (!OwnedHere(victim)) return true;
        if (!attacker)
            return drop("hit on " + Quote(victim.InfoComponent.GUID) + " by " + Quote(attackerId) +
                        ", who is not here");
        const std::optional<bool> foes = Foes(*attacker, victim);
        // An unknown side is refused like an ally, so a remote player cannot hurt another player's
        // character here before its side has been answered.
        if (!foes || !*foes)
            return drop("hit on " + Quote(victim.InfoComponent.GUID) + " by " + Quote(attackerId) +
                        ", who is not a foe");
        const engine::Transform* from = attacker->BodyRoot();
        const engine::Transform* to = victim.BodyRoot();
        const float reach = settings_.hitReach;
        // Squares are compared to spare a root. With a reach of 10, an offset of 6 and 8 on two
        // axes gives 100, which is not above 100, so the hit stands. A missing body root on either
        // side is refused too.
        if (!from || !to || (from->position() - to->position()).sqrMagnitude() > reach * reach)
            return drop("hit on " + Quote(victim.InfoComponent.GUID) + " by " + Quote(attackerId) +
                        " from beyond reach");
        return true;
    };
    // Restores and buffs from allies, the rest from foes, as seen here.
    auto relation = [&](const CharacterEntity* from, const CharacterEntity& to, bool wantAllies,
                        const std::string& what) {
        if (!from) return drop(what + " from a character that is not here");
        const std::optional<bool> foes = Foes(*from, to);
        if (!foes) return drop(what + " before the sides are known");
        // Equal values mean the wrong side: with wantAllies true a foe is refused, with it false
        // an ally is. A character counts as its own ally, so it may restore itself but not debuff
        // itself.
        if (*foes == wantAllies)
            return drop(what + " on " + Quote(to.InfoComponent.GUID) + " from " +
                        (wantAllies ? "a foe" : "an ally"));
        return true;
    };
    auto damageAmounts = [&](int damage, int stagger) {
        if (!amount(damage)) return drop("damage " + std::to_string(damage) + " out of range");
        if (!amount(stagger)) return drop("stagger " + std::to_string(stagger) + " out of range");
        return true;
    };
    // The sender id of a request: the sender's own character or an NPC it owns.
    auto senderIdAllowed = [&](const std::string& senderId) {
        if (!IsCharacterIdForm(senderId))
            return drop("sender id " + Quote(senderId) + " is not a character id");
        // The sender may name itself, or an NPC whose stream belongs to another peer and has the
        // sender as its cached owner. The id of a third player, or of an NPC owned here, is
        // refused.
        if (senderId == c.sender.nickname) return true;
        const CharacterEntity* npc = m.GetCharacterEntity(senderId);
        const StreamComponent* stream = npc ? npc->StreamComponent.get() : nullptr;
        if (npc && !IsPlayer(*npc) && stream && !stream->IsMine() &&
            stream->cashedOwnerID == c.sender.nickname)
            return true;
        return drop("sender id " + Quote(senderId) + " is neither the sender nor its NPC");
    };

    CharacterEntity* self = c.self;
    const std::string& id = c.id;
    switch (c.call) {
        // --- the owner's actions, replayed on its character ---
        case StreamCall::RotateWhenMoving: {
            const float angle = floatAt(0);
            // Written as a negated comparison so that NaN is refused as well: any comparison with
            // NaN is false, and the negation turns that into a drop. A plain test for greater than
            // 360 would let it through.
            if (!(std::abs(angle) <= kMaxTurnDegrees))
                return drop("angle " + std::to_string(angle) + " out of range");
            m.RotateWhenMoving(id, angle);
            return true;
        }
        case StreamCall::SendBlock:
            m.ExecuteBlock(id, a.flag.value_or(false));
            return true;
        case StreamCall::WallBreak:
            m.ExecuteWallBreak(id);
            return true;
        case StreamCall::ExecuteRoll:
            m.ExecuteRoll(id, floatAt(0), floatAt(1));
            return true;
        case StreamCall::ExecuteAttack: {
            const int n = intAt(0);
            const size_t steps = self ? self->InfoComponent.AttackInfo.ComboHits.size() : 0;
            // The index is held against the character's own combo list: with three hits, 0 to 2
            // pass and 3 is refused. Without a character here there is no list to test against,
            // and the call goes on by id.
            if (self && (n < 0 || static_cast<size_t>(n) >= steps))
                return drop("attack " + std::to_string(n) + " is not in the move set");
            m.ExecuteAttack(id, n);
            return true;
        }
        case StreamCall::ExecuteSealedSpell:
            if (intAt(0) < 0) return drop("special " + std::to_string(intAt(0)));
            m.ExecuteSealedSpell(id, intAt(0));
            return true;
        case StreamCall::ExecuteSprintAttack:
            m.ExecuteSprintAttack(id);
            return true;
        case StreamCall::ExecuteDodgeAttack:
            m.ExecuteDodgeAttack(id);
            return true;
        case StreamCall::UnEquipWeapon:
            m.UnEquipWeapon(id);
            return true;
        case StreamCall::ExecuteParry:
            m.ExecuteParry(id);
            return true;
        case StreamCall::UnEquipWear:
            if (!EquipSlot::IsValid(intAt(0)))
                return drop("slot " + std::to_string(intAt(0)) + " out of range");
            m.UnEquipWear(id, intAt(0));
            return true;
        case StreamCall::SetWear:
        case StreamCall::SetWeapon:
            // IsItem also rules out negative numbers, so the casts to unsigned below keep the
            // value as it was sent.
            if (!IsItem(intAt(0))) return drop("item " + std::to_string(intAt(0)) + " unknown");
            if (!amount(intAt(1))) return drop("state " + std::to_string(intAt(1)));
            if (c.call == StreamCall::SetWear)
                m.SetWear(id, static_cast<std::uint32_t>(intAt(0)), intAt(1));
            else
                m.SetWeapon(id, static_cast<std::uint32_t>(intAt(0)), intAt(1));
            return true;
        case StreamCall::PrepareNuke:
            m.PrepareNuke(id);
            return true;
        case StreamCall::ShotNuke:
            m.ShotNuke(id, vectorAt(0), vectorAt(1));
            return true;
        case StreamCall::SetCollisionEffect: {
            CharacterEntity* t = nullptr;
            // The effect is tested before the target, so an unknown effect is reported even when
            // the target is not here and the call would otherwise end silently.
            if (!IsEffect(intAt(0))) return drop("effect " + std::to_string(intAt(0)));
            if (!target(stringAt(0), t)) return false;
            m.SetCollisionEffect(stringAt(0), intAt(0));
            return true;
        }
        case StreamCall::CastSpell:
            if (!IsSpell(intAt(0))) return drop("spell " + std::to_string(intAt(0)) + " unknown");
            m.ExecuteSpell(id, intAt(0));
            return true;
        case StreamCall::RealiseSpell:
            if (!IsEffect(intAt(0))) return drop("effect " + std::to_string(intAt(0)));
            // A missing rotation is read as no turn at all.
            m.RealiseSpell(id, intAt(0), vectorAt(0),
                           a.rotation.value_or(engine::Quaternion::identity()));
            return true;
        case StreamCall::ArmRealiseSpell:
            if (!IsEffect(intAt(0))) return drop("effect " + std::to_string(intAt(0)));
            m.ArmRealiseSpell(id, intAt(0), false);
            return true;
        case StreamCall::SimpleDamage:
        case StreamCall::Damage: {
            const bool spell = c.call == StreamCall::Damage;
            // Only Damage carries an effect, as its third number; SimpleDamage takes -1 and so
            // skips both the effect test and the effect call below.
            const int effect = spell ? intAt(2) : -1;
            if (!damageAmounts(intAt(0), intAt(1))) return false;
            if (spell && !IsEffect(effect)) return drop("effect " + std::to_string(effect));
            CharacterEntity* t = nullptr;
            if (!target(stringAt(0), t)) return false;
            // The striker is the stream's own character. If it is not registered here, self is
            // null and a hit on a character owned here is refused.
            if (!hitAllowed(self, *t, id)) return false;
            m.SetDamage(stringAt(0), id, intAt(0), intAt(1), vectorAt(0));
            LogHit(stringAt(0), self, id, intAt(0));
            // Comes last, so the effect shows only for a hit that passed the checks.
            if (spell) m.SetCollisionEffect(stringAt(0), effect);
            return true;
        }
        case StreamCall::DisBalanced: {
            const float value = floatAt(0);
            // Same negated form as for the turn angle, so NaN is refused along with negative
            // values and those above the cap.
            if (!(value >= 0 && value <= static_cast<float>(cap)))
                return drop("stagger " + std::to_string(value) + " out of range");
            m.SetDisbalance(id, value, a.flag.value_or(false));
            return true;
        }
        case StreamCall::ChangedCurrentPercentHp: {
            const float fraction = floatAt(0);
            // Both ends pass: 0 for no health and 1 for full. NaN fails the comparison and is
            // dropped.
            if (!(fraction >= 0 && fraction <= 1))
                return drop("HP fraction " + std::to_string(fraction));
            m.HPChanged(id, fraction);
            // Its owner's word on a hit or a heal here, where the hit itself is not seen.
            Log::Info("stream: " + id + " health " + engine::NumberText::FormatFloat(fraction) +
                      " by its owner");
            return true;
        }
        case StreamCall::Ressurection:
            m.Ressurected(id);
            return true;
        case StreamCall::Resed:
            m.Resed(id);
            return true;
        case StreamCall::Death:
            m.Death(id);
            return true;
        case StreamCall::SendLockTarget: {
            // stringAt returns a copy, and binding it to a const reference keeps that copy alive
            // to the end of the block.
            const std::string& look = stringAt(0);
            // The marker for no target is let through first, because it need not have the form of
            // a character id.
            if (look != kNoLockTarget && !IsCharacterIdForm(look))
                return drop("lock target " + Quote(look) + " is not a character id");
            m.LockTarget(id, look);
            return true;
        }
        case StreamCall::SendFalling:
            m.Falling(id);
            return true;
        case StreamCall::HardLanding:
            m.HardLanding(id);
            return true;
        case StreamCall::SendLanding:
            m.Landing(id);
            return true;
        case StreamCall::ExecuteHealing:
            m.ExecuteHealing(id);
            return true;
        case StreamCall::WillBeDestroyed:
            // Only an NPC goes with its death; a player's character leaves with its avatar.
            if (self && IsPlayer(*self))
                return drop("removal of the player character " + Quote(id));
            m.RemoveControlledEntity(id);
            return true;
        case StreamCall::SetDefence:
            // The whole array is tested before any of it is written, so one bad value leaves the
            // old defence untouched.
            for (int v : a.intArray)
                if (!amount(v)) return drop("defence " + std::to_string(v) + " out of range");
            if (self) self->StatComponent.SetDefence(a.intArray);
            return true;
        case StreamCall::Restore: {
            if (a.intArray.size() != kRestoreLength) return drop("restore of the wrong length");
            for (int v : a.intArray)
                if (!amount(v)) return drop("restore " + std::to_string(v) + " out of range");
            if (!IsEffect(intAt(0))) return drop("effect " + std::to_string(intAt(0)));
            CharacterEntity* t = nullptr;
            if (!target(stringAt(0), t)) return false;
            // The stream's character is the giver and the first string names the receiver. The
            // ally test applies only to a receiver owned here; for others the owner decides and
            // this peer just shows the result.
            if (OwnedHere(*t) && !relation(self, *t, true, "restore")) return false;
            m.SetRestore(stringAt(0), a.intArray);
            m.SetCollisionEffect(stringAt(0), intAt(0));
            return true;
        }
        case StreamCall::SyncEvent: {
            const std::string& kind = stringAt(0);
            const GlobalFogMaster* fogs = GlobalFogMaster::current();
            const int index = intAt(0);
            // With no fog master the size is 0, so the range test refuses each index. A kind other
            // than "gate" is measured against objectGroup, which does no harm since the next line
            // refuses kinds other than these two.
            const size_t size = !fogs            ? 0
                                : kind == "gate" ? fogs->gates.size()
                                                 : fogs->objectGroup.size();
            if (kind != "gate" && kind != "bffog") return drop("event kind " + Quote(kind));
            if (index < 0 || static_cast<size_t>(index) >= size)
                return drop("event " + std::to_string(index) + " is not in the scene");
            GlobalFogMaster::ActivateEvent(index, kind);
            return true;
        }
        case StreamCall::SendReadyBF: {
            const GlobalFogMaster* fogs = GlobalFogMaster::current();
            const int index = intAt(0);
            // Without a fog master there is nothing to index, so that is tested before the range.
            if (!fogs || index < 0 || static_cast<size_t>(index) >= fogs->objectGroup.size())
                return drop("boss fight " + std::to_string(index) + " is not in the scene");
            GlobalFogMaster::ReadyEventBF(index);
            return true;
        }
        case StreamCall::SetGlobalProgress:
            // The lowest value accepted is one above the unknown marker, so a peer cannot set the
            // host's progress back to unknown.
            if (intAt(0) < RoomServiceManager::kUnknownProgress + 1 || intAt(0) > cap)
                return drop("progress " + std::to_string(intAt(0)) + " out of range");
            RoomServiceManager::HostProgress = intAt(0);
            Log::Info("stream: the host's progress is " + std::to_string(intAt(0)));
            return true;
        case StreamCall::SetState: {
            // All entries are tested before the state is applied, so a bad one late in the list
            // leaves the NPC as it was.
            for (const std::string& hated : a.stringArray)
                if (!IsCharacterIdForm(hated))
                    return drop("hate id " + Quote(hated) + " is not a character id");
            // Ids and values are paired by position, so their lengths must match. In the loop
            // below, negative values are held to the list limit, and std::max turns them into 0
            // for the amount test: -2 passes when the limit is at least 2.
            if (a.stringArray.size() != a.intArray.size())
                return drop("hate ids and values differ in length");
            // An arrival nobody hurt the NPC for yet ranks 0, -1, -2 ... by its turn.
            for (int v : a.intArray)
                if (v < -static_cast<int>(kMaxHateList) || !amount(std::max(v, 0)))
                    return drop("hate " + std::to_string(v) + " out of range");
            if (!amount(intAt(0))) return drop("hp " + std::to_string(intAt(0)) + " out of range");
            // The arguments arrive in the places where the GetStatsAI case puts them: hp as the
            // first number, respawn time as the first float, hate ids and values in the two
            // arrays.
            if (self) self->NET_SetAndApplyHP(intAt(0), floatAt(0), a.stringArray, a.intArray);
            return true;
        }
        case StreamCall::SetGUID:
            // The stream binds itself (and reports the binding through NpcStreamBound).
            return true;
        case StreamCall::SetSide:
            // Only a remote player's character takes a side this way; for an NPC, or when no
            // character is here, the call is ignored without a warning.
            if (auto* remote = dynamic_cast<NetCharacterEntity*>(self))
                remote->SetSide(a.flag.value_or(false));
            return true;
        case StreamCall::AnswerTransfer:
            if (!self) return true;
            self->TransferResult(a.flag.value_or(false), &c.stream);
            // Once the transfer is granted the former owner's name is cleared, so senderIdAllowed
            // no longer matches that peer as the owner of this NPC. A refusal leaves the name in
            // place.
            if (a.flag.value_or(false)) c.stream.cashedOwnerID.clear();
            return true;

        // --- requests for this peer, the owner ---
        case StreamCall::AddStackStatus: {
            const int spellId = intAt(0);
            const int index = intAt(1);
            // IsSpell guards the fetch against negative ids, and an unknown spell gives null,
            // which the next line refuses before SpellDefine is read.
            const auto spell = IsSpell(spellId) ? CharacterEntity::FetchSpell(spellId) : nullptr;
            if (!spell) return drop("spell " + std::to_string(spellId) + " unknown");
            if (index < 0 || static_cast<size_t>(index) >= spell->SpellDefine.size())
                return drop("definition " + std::to_string(index) + " out of range");
            // The numbers are tested before this point, so a wrong spell or index is reported even
            // when the character is not here.
            if (!self) return true;
            const SpellDefinition kind =
                spell->SpellDefine[static_cast<size_t>(index)].S_Definition;
            // Buff and Regen must come from an ally, DeBuff and Dot from a foe, and other kinds
            // are refused. A Dot sent by an ally is dropped: buff is false, Foes gives false, and
            // equal values fail in relation.
            const bool buff = kind == SpellDefinition::Buff || kind == SpellDefinition::Regen;
            const bool debuff = kind == SpellDefinition::DeBuff || kind == SpellDefinition::Dot;
            if (!buff && !debuff)
                return drop("definition " + std::to_string(index) + " is no status");
            if (!relation(c.senderChar, *self, buff, buff ? "buff" : "debuff")) return false;
            self->AddStackStatus(spellId, index);
            return true;
        }
        case StreamCall::DropTarget:
            if (!self) return true;
            // The sending player's character is judged, not the stream's: self is the one that
            // would lose its target, and only a foe may cause that.
            if (!relation(c.senderChar, *self, false, "lock break")) return false;
            self->DropLockTarget();
            return true;
        case StreamCall::ManaBurn:
            if (!amount(intAt(0))) return drop("mana burn " + std::to_string(intAt(0)));
            if (!self) return true;
            if (!relation(c.senderChar, *self, false, "mana burn")) return false;
            self->ManaBurn(intAt(0));
            return true;
        case StreamCall::SimpleDamageAsOther: {
            // The roles are the reverse of the Damage case: here the stream's character is the
            // victim and the string names the striker, which may be the sender or an NPC it owns.
            const std::string& senderId = stringAt(0);
            if (!damageAmounts(intAt(0), intAt(1))) return false;
            if (!senderIdAllowed(senderId)) return false;
            if (!self) return true;
            // May be null although the id was allowed, since a sender's character need not be
            // registered; hitAllowed then refuses the hit if the victim is owned here.
            CharacterEntity* striker = m.GetCharacterEntity(senderId);
            if (!hitAllowed(striker, *self, senderId)) return false;
            m.SetDamage(id, senderId, intAt(0), intAt(1), vectorAt(0));
            LogHit(id, striker, senderId, intAt(0));
            return true;
        }
        case StreamCall::AddHate: {
            const std::string& senderId = stringAt(0);
            if (!amount(intAt(0))) return drop("hate " + std::to_string(intAt(0)));
            // Hate may be raised for the sender itself or for an NPC it owns, the same rule as for
            // hits made as another.
            if (!senderIdAllowed(senderId)) return false;
            m.AddHate(id, senderId, intAt(0));
            return true;
        }
        case StreamCall::SendRestore: {
            if (a.intArray.size() != kRestoreLength) return drop("restore of the wrong length");
            for (int v : a.intArray)
                if (!amount(v)) return drop("restore " + std::to_string(v) + " out of range");
            if (!self) return true;
            // Unlike Restore, this names no target: the receiver is the stream's character and the
            // giver is the sending player's, who must be an ally.
            if (!relation(c.senderChar, *self, true, "restore")) return false;
            m.SetRestore(id, a.intArray);
            return true;
        }
        case StreamCall::SetGUIDAsk: {
            StreamCallArgs answer;
            answer.strings = {c.stream.guid()};
            // The answer goes to the asking actor only, as do the other answers below.
            c.stream.AnswerTo(c.sender.actor, StreamCall::SetGUID, answer);
            return true;
        }
        case StreamCall::SetSideAsk: {
            StreamCallArgs answer;
            answer.flag = RoomServiceManager::Ally;
            c.stream.AnswerTo(c.sender.actor, StreamCall::SetSide, answer);
            return true;
        }
        case StreamCall::GetDefence: {
            StreamCallArgs answer;
            // Reads the defence of this player's own character, whichever stream carried the
            // request.
            answer.intArray = m.GetDefence(main);
            c.stream.AnswerTo(c.sender.actor, StreamCall::SetDefence, answer);
            return true;
        }
        case StreamCall::GetStatsAI: {
            if (!self) return true;
            // One snapshot fills the whole answer, so the hate ids and values come from the same
            // moment and match in length if the state keeps them paired.
            const CharacterEntity::NetState state = self->Net_GetState();
            StreamCallArgs answer;
            answer.ints = {state.hp};
            answer.floats = {state.respawnTime};
            answer.stringArray = state.hateIds;
            answer.intArray = state.hateValues;
            c.stream.AnswerTo(c.sender.actor, StreamCall::SetState, answer);
            // The lock target goes out as a second call, because SetState has no place for it.
            StreamCallArgs lock;
            lock.strings = {c.stream.latestLockGUID()};
            c.stream.AnswerTo(c.sender.actor, StreamCall::SendLockTarget, lock);
            return true;
        }
        case StreamCall::CanBeUsedFromOther:
            // A missing character is answered with a refusal too, so the asker gets a reply in
            // either case.
            if (self && self->Net_CanHandOver()) {
                c.stream.GrantTakeover(c.sender.actor, c.sender.nickname);
                self->Net_HandedOver(&c.stream);
                Log::Info("stream: " + id + " handed over to " + Quote(c.sender.nickname));
            } else {
                c.stream.RefuseTakeover(c.sender.actor);
            }
            return true;
    }
    // Reached only by a value that matches none of the cases, since each of them returns.
    return drop("unknown call");
}

void WorldStreamReceiver::AvatarStarted(StreamComponent& stream) {
    const std::string id = stream.guid();
    if (!IsCharacterIdForm(id) || id == PlayerEntity::MainCharacterGUID()) {
        // There is no call behind this refusal, so a sender is made up from the avatar's name to
        // give Drop something to print.
        StreamSender unknown;
        unknown.nickname = id;
        Drop(unknown, StreamCall::SetGUID, "an avatar named " + Quote(id));
        return;
    }
    manager_.OnConnectedCharacter(id, &stream);
    // Only the master client passes on its progress, and only after the avatar's character has
    // been announced to the manager.
    if (Singleton<RoomServiceManager>::Current().IsMasterClient())
        stream.SetGlobalProgress(PlayerEntityOperator::Progress);
}

void WorldStreamReceiver::AvatarGone(const std::string& characterId) {
    // The local player's character stays when its avatar goes, since it lives on outside the room.
    if (characterId == PlayerEntity::MainCharacterGUID()) return;
    manager_.OnDisconnectedCharacter(characterId);
    manager_.ClearCustomStr(characterId);
}

void WorldStreamReceiver::NpcStreamBound(StreamComponent& stream, const std::string& characterId) {
    // A stream without a name yet is no error, so it is passed over without a warning.
    if (characterId.empty()) return;
    if (!IsCharacterIdForm(characterId) || characterId == PlayerEntity::MainCharacterGUID()) {
        StreamSender owner;
        owner.nickname = stream.cashedOwnerID;
        Drop(owner, StreamCall::SetGUID, "an NPC stream named " + Quote(characterId));
        return;
    }
    const CharacterEntity* c = manager_.GetCharacterEntity(characterId);
    // An NPC stream may not take the id of a registered player, or it would replace that player's
    // stream. An id not registered yet gives null here and goes on to the binding.
    if (c && IsPlayer(*c)) {
        StreamSender owner;
        owner.nickname = stream.cashedOwnerID;
        Drop(owner, StreamCall::SetGUID, "an NPC stream named for player " + Quote(characterId));
        return;
    }
    manager_.SetStreamComponentForCharacter(characterId, &stream);
}

void InstallStreamReceivers() {
    // A maker is registered instead of a finished receiver, because each receiver needs the
    // manager it serves. Receivers made this way run with the default settings.
    EntityManager::SetStreamReceiverMaker(
        [](EntityManager& manager) { return std::make_unique<WorldStreamReceiver>(manager); });
}

}  // namespace tharnvale
