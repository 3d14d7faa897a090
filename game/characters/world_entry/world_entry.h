#pragma once
// The entity manager's share of the game states: its state methods, the building of the
// player's character at a world entry (StepTwo) and of the preview character on the
// creation screen, the teleport to a check point of any world, and the reader of the saved
// position text.
//
// State methods take the ready action of the task list that asked. Those that wait for the
// stored death status (the hub, the open world, the single arena) run StepTwo when it
// answers and report at its end; an answer that arrives after a later state method was
// called (the state was left meanwhile) builds nothing and reports nothing.
//
// Saved position text: "x?y?z", each coordinate an integer part, "_" and two decimals, with a
// leading "-" when negative ("-0_41?1_29?-11_62"). Teleport points come from the scene
// location data; a key without a point takes the first point, with a warning naming the key.
// A point whose world is not 0..2, or no points at all, is refused with an error naming the
// key: nothing is saved and no state is requested.
//
// Two world numberings meet here (game/data/index_vocabulary.h): a teleport point's world and
// the progress's active scene are TeleportWorld (0 open world, 1 hub, 2 single arena);
// StepTwo's build number is the placement asset's NpcLayout (0 hub, 1 open world, 2 arena).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/base/game_states.h"

namespace tharnvale {

class IWorldCharacters;
class IPlayerProgress;
struct TeleportPointData;

// The state that enters a teleport point's world; none outside 0..2.
std::optional<GameStates> StateOfWorld(int world);

class WorldEntry {
public:
    // `seed` draws the preview character's gender.
    explicit WorldEntry(std::uint64_t seed = 1);

    void EnterGameState(const engine::Action<>& ready);
    void LoginState(const engine::Action<>& ready);
    void LobbyState(const engine::Action<>& ready);
    void CharacterCreationState(const engine::Action<>& ready);
    void NexusState(const engine::Action<>& ready);
    void OpenWorldState(const engine::Action<>& ready);
    void SingleArenaState(const engine::Action<>& ready);
    void ArenaOneXOneState(const engine::Action<>& ready);
    void DisconnectState(const engine::Action<>& ready);
    void Dispose(const engine::Action<>& ready);

    void StepTwo(int deadStatus, int sceneBuild, bool prepareFog, const engine::Action<>& ready);
    // False when the teleport was refused (no points, a bad world).
    bool CurrentTeleport(int key);
    // Where a move to a check point leads: the state that enters its world, and whether
    // that world is the one the player was in (then the current state is restarted).
    struct Destination {
        GameStates state;
        bool sameWorld;
    };
    // The teleport's move and saves without its state request: the caller asks for the
    // state once what must be stored first has been stored. None when refused.
    std::optional<Destination> MoveToCheckPoint(int key);
    // The move to the last check point after a death; the caller requests the state.
    std::optional<Destination> ResetMainCheckPointAfterDead();
    // False (and an error naming the text) when it is not of the form; resPosition is then
    // unchanged.
    bool InsertPosition(std::string_view pos);

    // Set by the world objects: opens or closes the boss fog walls and gates by the progress.
    static void SetPrepareFogs(engine::Action<> prepareFogs);

    int _deadStatus = -1;
    engine::Vector3 resPosition = engine::Vector3::zero();
    engine::Vector3 rotation = engine::Vector3::zero();
    engine::Vector3 camEuler = engine::Vector3::zero();
    std::string showNameLoc;
    engine::Transform* trackingPoint() const {
        return trackingPoint_ ? &trackingPoint_->transform() : nullptr;
    }

private:
    void ClearAndCameraOff();
    void EnterWorld(int sceneBuild, bool prepareFog, const engine::Action<>& ready);
    const TeleportPointData* FindPoint(int key) const;

    engine::Random random_;
    engine::Ref<engine::SceneObject> trackingPoint_;
    // Bumped by every state method, so a late answer for a state already left does nothing.
    std::uint64_t generation_ = 0;
};

}  // namespace tharnvale
