#pragma once
// The summon sign: another player's open room in this world, or the local host's own sign.
// The room service manager places, shows and hides it (ISummonSign); a player who walks in
// gets its prompt unless it is Ignored (the owner's own sign, and every sign while in a room),
// and using it joins its room as an ally.
//
// Its prompt key (Guid) is drawn when the sign first becomes active: a whole number from
// -999999 up to but not including 999999, as decimal text.

#include <string>

#include "game/online/room_game_hooks.h"
#include "game/world/interactive_in_game_object.h"

namespace tharnvale {

class MarkSummonInteractive final : public InteractiveInGameObject, public ISummonSign {
public:
    static constexpr int kMinId = -999999;
    static constexpr int kMaxIdExclusive = 999999;

    // The room to join.
    std::string RoomName;
    // The summoner's name as the room's name gives it.
    std::string Summoner;

    void Place(const engine::Vector3& position) override;
    void Enable() override;
    void Disabled() override;
    // Prompt hidden and the sign destroyed.
    void ClearCurrent() override;
    // Ally, then the sign's room, then the prompt down.
    void BeginExecuteInteractive() override;

    void SetIgnored(bool ignored) override { Ignored = ignored; }
    void SetRoom(const std::string& roomName, const std::string& summoner) override;
    const std::string& roomName() const override { return RoomName; }
    engine::Component& AsComponent() override { return *this; }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
};

}  // namespace tharnvale
