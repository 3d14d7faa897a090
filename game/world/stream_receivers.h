#pragma once
// The one receiver of what the characters' streams bring from the other peers of a room: each
// numbered call goes to the entity manager's operation for it (or, for NPCs, to the
// character's room operations; for world events, to the scene's fog master; for the host's
// progress, to the room manager), after the checks only the characters can make:
//
//  - a character id from a peer has one of the character-id forms (a GUID, an NPC key with
//    its index or "boss"); an id that is simply not registered here is dropped silently, as
//    characters not present on this device are normal in a room;
//  - a broadcast never drives this player's own character;
//  - the sender id of "SimpleDamageAsOther" and "AddHate" is the sender's own character or an
//    NPC whose stream the sender owns;
//  - a hit on a character owned here (the player's own, an NPC simulated here) counts only
//    from a foe (an NPC and a player always; two players by their sides) within hitReach;
//    restores and buffs only from allies; debuffs, mana burns and lock breaks only from foes;
//  - item, spell, effect, attack, slot, definition and gate numbers name an entry of their
//    tables; amounts lie between 0 and amountCap, fractions between 0 and 1.
//
// A call that fails a check is dropped whole, with one warning naming the sender, the call
// and the value; repeats of the same sender and call within warningSeconds are counted, not
// logged. No receiver writes a stored value: a peer changes this device's characters, never
// its saves.
//
// Installed while an entity manager lives (InstallStreamReceivers at start-up). Main thread.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "game/online/stream_receiver.h"

namespace tharnvale {

class CharacterEntity;
class EntityManager;

class WorldStreamReceiver final : public IStreamReceiver {
public:
    struct Settings {
        // Farther than any weapon, arrow or spell reaches in the game's content.
        float hitReach = 40.0f;
        int amountCap = 100000;
        double warningSeconds = 5.0;
    };

    explicit WorldStreamReceiver(EntityManager& manager);
    WorldStreamReceiver(EntityManager& manager, Settings settings);

    void Apply(StreamComponent& stream, StreamCall call, const StreamCallArgs& args,
               const StreamSender& sender) override;
    void AvatarStarted(StreamComponent& stream) override;
    void AvatarGone(const std::string& characterId) override;
    void NpcStreamBound(StreamComponent& stream, const std::string& characterId) override;

    // Calls dropped by a check, and the last warning's text (tools and tests).
    int dropped() const { return dropped_; }
    const std::string& lastWarning() const { return lastWarning_; }

    // A GUID, or an NPC id: a key followed by its index (with "#" marks) or by "boss".
    static bool IsCharacterIdForm(const std::string& id);

private:
    struct Context;
    bool Run(Context& c);
    void Drop(const StreamSender& sender, StreamCall call, const std::string& value);

    EntityManager& manager_;
    Settings settings_;
    int dropped_ = 0;
    std::string lastWarning_;
    // When each sender and call last warned.
    std::map<std::pair<std::uint64_t, StreamCall>, double> lastWarned_;
};

// Makes every entity manager install a WorldStreamReceiver while it lives.
void InstallStreamReceivers();

}  // namespace tharnvale
