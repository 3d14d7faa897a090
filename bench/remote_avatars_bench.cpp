// What other players' characters cost per physics step: each avatar takes a new stream
// record (position, rotation, axes, collider), is culled or shown by its distance to the
// player's own character, follows the record (smoothing, rotation, collider) and steps its
// weapon. Reported per avatar at 1 and at 19 avatars (a full room of 20 players), next to one
// local character's own physics step (walking input, its controller moved) in the same run,
// which the per-avatar cost should stay well under.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "game/characters/controllable/controllable_character.h"
#include "game/characters/demo/character_content.h"
#include "game/characters/entity/entity_manager.h"
#include "game/characters/net/net_character_entity.h"
#include "game/data/static_info/character_static_info.h"
#include "game/online/stream_component.h"
#include "game/progression/player_entity.h"

namespace {

using namespace tharnvale;

const std::string kMainId = "0a0a0a0a-0000-4000-8000-000000000001";

// The stand-ins' lines stay out of the report, also those of the characters' destruction.
struct QuietLog {
    QuietLog() { engine::Log::SetStderr(false); }
    ~QuietLog() { engine::Log::SetStderr(true); }
};

struct Room {
    explicit Room(int avatars) {
        EnsureCharacterContent(engine);
        engine::SceneObject& floor = engine.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>()->SetSize({2000, 1, 2000});
        navigator = &engine.CreateObject("Navigator");
        manager = &Singleton<EntityManager>::Current();
        PlayerEntity::CurrentCharacter.GUID = kMainId;
        const auto look =
            std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        local = manager->CreateControlledEntities<ControllableCharacter>(kMainId, look);
        local->InfoComponent.GUID = kMainId;
        local->MovementComponent->SetNavigator(&navigator->transform());
        local->SetWeapon(1001, 0, false);
        for (int i = 0; i < avatars; ++i) {
            const std::string id = "0b0b0b0b-0000-4000-8000-0000000000" + std::to_string(10 + i);
            auto* c = manager->CreateControlledEntities<NetCharacterEntity>(id, look);
            c->InfoComponent.GUID = id;
            StreamComponent* stream =
                engine.CreateObject("stream " + id).AddComponent<StreamComponent>();
            stream->SetGUID(id);
            c->Net_SetStreamComponent(stream);
            c->SetWeapon(1001, 0, false);
            remotes.push_back(c);
            streams.push_back(stream);
        }
        // Every avatar is shown, near the player as in a fight: the dearest branch, the same
        // for each count.
        for (int i = 0; i < 5; ++i) Step(true);
    }
    ~Room() { PlayerEntity::CurrentCharacter = CharInfo(); }

    // One record per avatar as the room delivers it, then the avatars' own steps.
    void Step(bool withLocal) {
        t += 0.02f;
        for (size_t i = 0; i < remotes.size(); ++i) {
            const float phase = t + static_cast<float>(i) * 5.0f;
            const float radius = 4.0f + static_cast<float>(i % 5);
            streams[i]->SetTransformValues(
                {radius * std::cos(phase * 0.1f), 0, radius * std::sin(phase * 0.1f)},
                engine::Quaternion::Euler(0, phase * 10, 0));
            streams[i]->SetAnimatorAxis(std::cos(phase), std::sin(phase));
            streams[i]->SetColliderHeight({0.9f, 1.8f});
            remotes[i]->ExecuteUpdate(0.02f);
            remotes[i]->ExecutePhysic();
        }
        if (withLocal) LocalStep();
    }
    void LocalStep() {
        t += 0.02f;
        local->MovementComponent->SetMovementDeltas(std::cos(t), std::sin(t) * 0.6f);
        local->ExecuteUpdate(0.02f);
        local->ExecutePhysic();
    }

    QuietLog quiet;
    engine::Engine engine{engine::EngineOptions{}};
    engine::SceneObject* navigator = nullptr;
    EntityManager* manager = nullptr;
    ControllableCharacter* local = nullptr;
    std::vector<NetCharacterEntity*> remotes;
    std::vector<StreamComponent*> streams;
    float t = 0;
};

void BM_RemoteAvatarStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Room room(count);
    for (auto _ : state) room.Step(false);
    state.counters["seconds_per_avatar"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LocalCharacterPhysicsStep(benchmark::State& state) {
    Room room(0);
    for (auto _ : state) room.LocalStep();
}

constexpr int kSteps = 5000;
BENCHMARK(BM_RemoteAvatarStep)->Arg(1)->Arg(19)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocalCharacterPhysicsStep)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
