// The world windows' operations in the game.

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/app/sound/audio_manager.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/movement/movement_component.h"
#include "game/data/storages/game_data.h"
#include "game/progression/player_entity.h"
#include "game/progression/player_entity_operator.h"
#include "game/ui/windows/world_window_operations.h"
#include "game/world/world_screens.h"

namespace tharnvale {

namespace {

// Looks up the character, the location data and the sound manager at each call and keeps no
// pointer to them, so they may be replaced between calls; the random generator is the one thing
// held.
class GameWorldWindowOperations final : public IWorldWindowOperations {
public:
    PlayerReadiness PlayerState() const override {
        CharacterEntity* character = Character();
        if (!character) return PlayerReadiness::NoCharacter;
        // The first match wins, so a dead character that is still falling reports Dead. One
        // without a movement component skips the falling test and counts as Ready.
        if (character->dead) return PlayerReadiness::Dead;
        if (character->MovementComponent && character->MovementComponent->CheckExtremalVelocity())
            return PlayerReadiness::Falling;
        return PlayerReadiness::Ready;
    }
    void RaiseDodge() override {
        if (CharacterEntity* character = Character()) character->InfoComponent.Dodge = true;
    }
    engine::Vector3 PlayerPosition() const override {
        // Zero also stands for a missing character or movement component, so the result alone does
        // not tell that case from the world's origin.
        CharacterEntity* character = Character();
        return character && character->MovementComponent
                   ? character->MovementComponent->CurrentPosition()
                   : engine::Vector3::zero();
    }
    void Teleport(int key) override { WorldTravel::CurrentTeleport(key); }
    bool HasTeleportPoint(int key) const override {
        const auto& data = GameData::Current().SceneLocationData;
        if (!data) return false;
        for (const TeleportPointData& point : data->TeleportPointData)
            if (point.key == key) return true;
        return false;
    }
    void RecordCheckPoint(int key) override { PlayerEntityOperator::CheckSendKcps(key); }
    bool InRoom() const override { return PlayerEntityOperator::IsNet; }
    void PlayOneShot(std::string_view sound) override {
        Singleton<AudioManager>::Current().PlayOneShot(sound);
    }
    int RandomIndex(int count) override {
        if (count < 1) return 0;
        // Created at the first draw from the engine's seed option, so that later draws continue
        // one sequence; a count below 1 returns 0 above without advancing it.
        if (!random_)
            random_ = std::make_unique<engine::Random>(engine::Engine::Current().options().seed);
        return random_->Range(0, count);
    }
    std::vector<std::optional<TeleportPointData>> KnownPoints() const override {
        return PlayerEntityOperator::CollectTPData();
    }

private:
    static CharacterEntity* Character() {
        return Singleton<EntityManager>::Current().GetCharacterEntity(
            PlayerEntity::MainCharacterGUID());
    }
    std::unique_ptr<engine::Random> random_;
};

}  // namespace

IWorldWindowOperations& IWorldWindowOperations::Current() {
    static GameWorldWindowOperations game;
    // current_ is read at each call, so a replacement takes effect at once, and clearing it brings
    // back the game's own object, which lives until the program ends.
    return current_ ? *current_ : game;
}

}  // namespace tharnvale
