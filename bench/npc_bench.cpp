// NPC brains in a fight: N swordsmen made from their template through the entity manager,
// all fighting the player's character, which walks a circle among them, on a walkable floor
// among 500 static colliders with its navigation mesh. Reported per NPC, so 10 and 50 can be
// compared directly:
//   NpcBrains   one frame of every brain alone (model, state, destination), per NPC;
//   NpcFight    one simulated second (60 frames of 1/60 s, 50 physics steps) of the whole
//               game loop, per NPC, over a minute of the fight once the crowd has settled, at
//               10, 50, 200 and 500 NPCs (the same ring, so the per-NPC figures compare: one
//               size a run, alternated with runs of the other, as bench/README.md does; the
//               sizes run one after another drift with the machine's load); the
//               counter "brains_share" is the brains' part of it, "allocs_per_frame" the heap
//               blocks asked for in a frame, "still_share" the NPC-frames that moved less than
//               5 mm, "searches_per_npc_second" the agents' full path searches (a chase moves
//               its path over the mesh instead, while the target stays near its end), and the
//               "*_us" counters split the whole, in microseconds per NPC-second, by where the
//               engine was:
//                 fixed     FixedUpdate: the entity manager's physics step (controllers'
//                           moves, attacks);
//                 agents    the navigation agents' step;
//                 triggers  the physics world's trigger pairs (aggro boxes, hit boxes);
//                 update    Update and LateUpdate (brains, the entity manager's frame);
//                 animation the animators after Update, with the IK passes (the feet's
//                           rays);
//                 rest      the other systems and the frame's own edges.
//   NpcStandingOverMoving  the physics step (fixed, agents, triggers) per NPC of the same
//               50-NPC ring when the player stands still (the NPCs hold their places round
//               it) over the step when the player walks its circle; "still_share" of each,
//               "held_share" (the NPC-frames whose agent held its place while the body
//               pressed on), and the step's parts (fixed, agents, triggers) in microseconds
//               per NPC-step.
// THARNVALE_POSE_DIGEST set: each fight prints a digest of every object's final pose, so a
// change meant only to make the fight cheaper can be shown to leave it the same to the bit.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/heap_count.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet/world.h"
#include "engine/physics/physics.h"
#include "game/ai/ai_entity.h"
#include "game/ai/npc_rewards.h"
#include "game/characters/demo/character_content.h"
#include "game/characters/entity/entity_manager.h"
#include "game/data/static_info/character_static_info.h"
#include "game/data/storages/world_storages.h"
#include "game/progression/player_entity.h"

namespace {

using namespace tharnvale;

constexpr int kStatics = 500;
constexpr float kFrame = 1.0f / 60.0f;

// Where the time of a frame goes: marks at the edges of the engine's phases, each adding the
// time since the last mark to the phase that just ended.
enum Phase { kFixed, kAgents, kTriggers, kUpdate, kAnimation, kRest, kPhases };
constexpr std::array<const char*, kPhases> kPhaseNames = {
    "fixed_us", "agents_us", "triggers_us", "update_us", "animation_us", "rest_us"};

struct Laps {
    using Clock = std::chrono::steady_clock;
    void Mark(Phase ended) {
        const Clock::time_point now = Clock::now();
        if (running) seconds[ended] += std::chrono::duration<double>(now - last).count();
        last = now;
    }
    bool running = false;
    Clock::time_point last;
    std::array<double, kPhases> seconds{};
};

// One mark system per priority; `before` names the phase that ends when its physics step
// runs, `afterUpdate` the one that ends when its AfterUpdate runs (kPhases: none). The
// earliest also marks the frame's start and the end of LateUpdate.
template <int P, Phase before, Phase afterUpdate = kPhases>
class LapMark : public engine::EngineSystem {
public:
    explicit LapMark(engine::Engine&) {}
    int Priority() const override { return P; }
    void FrameBegin() override {
        if (P < -10000) laps->Mark(kRest);
    }
    void PhysicsStep() override { laps->Mark(before); }
    void AfterUpdate() override {
        if (afterUpdate != kPhases) laps->Mark(afterUpdate);
    }
    void AfterLateUpdate() override {
        if (P < -10000) laps->Mark(kUpdate);
    }
    Laps* laps = nullptr;
};

void InstallLapMarks(engine::Engine& engine, Laps& laps) {
    engine.System<LapMark<-100000, kFixed>>().laps = &laps;  // FixedUpdate ran just before
    engine.System<LapMark<-101, kRest>>().laps = &laps;      // the systems before the agents
    engine.System<LapMark<-99, kAgents>>().laps = &laps;     // Navigation sits at -100
    // Animators sit at 0: Update ran before the first mark, the animators before the second.
    engine.System<LapMark<-1, kRest, kUpdate>>().laps = &laps;
    engine.System<LapMark<1, kRest, kAnimation>>().laps = &laps;
    engine.System<LapMark<99, kRest>>().laps = &laps;       // the systems between
    engine.System<LapMark<101, kTriggers>>().laps = &laps;  // Physics sits at 100
}

struct Fight {
    explicit Fight(int count) {
        engine::Log::SetStderr(false);
        EnsureCharacterContent(engine);
        engine::SceneObject& floor = engine.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        auto* ground = floor.AddComponent<engine::BoxCollider>();
        ground->SetSize({200, 1, 200});
        ground->SetWalkable(true);
        engine::Random r(7);
        for (int i = 0; i < kStatics; ++i) {
            engine::SceneObject& o = engine.CreateObject("Static");
            // Far out of the fight, so they cost the queries without walling anyone in.
            const float angle = r.Range(0.0f, 6.283f);
            const float radius = r.Range(45.0f, 95.0f);
            o.transform().SetPosition({std::cos(angle) * radius, 0.5f, std::sin(angle) * radius});
            o.AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        }
        engine.System<engine::Navigation>().Build();
        // THARNVALE_MOVE_REUSE_OFF set: every controller's move sweeps, as a measure of what
        // the kept moves spare.
        if (std::getenv("THARNVALE_MOVE_REUSE_OFF"))
            engine.System<engine::Physics>().world().reuseUnchangedMoves = false;
        InstallNpcKinds();
        NPCData sword;
        sword.Key = "Sword";
        sword.FightModel = AI_Models::Swordsman;
        sword.Hp = 100000;
        sword.Defence = {1, 1, 100000};
        sword.AgrRange = 10;
        sword.EquipedWeapon = true;
        sword.WeaponID = 1001;
        auto templates = std::make_shared<NPCConstructor>();
        for (int i = 0; i < count; ++i) {
            // Ids differ by key: a mob is named by its key.
            NPCData copy = sword;
            copy.Key = "Sword" + std::to_string(i);
            templates->NPC.push_back(copy);
        }
        EntityManager::SetNpcAssets(std::make_shared<NPCB>(), templates);
        manager = &Singleton<EntityManager>::Current();
        PlayerEntity::CurrentCharacter.GUID = "player";
        const auto look =
            std::make_shared<CharacterWrapperData>(*CharacterStaticInfo::GetPreset(0, 0));
        player = manager->CreateControlledEntities<CharacterEntity>("player", look);
        player->InfoComponent.GUID = "player";
        player->SetSide(true);
        player->SkinComponent->SetOnCharWrapperOwnerGUID("player");
        for (int i = 0; i < count; ++i) {
            const float a = 6.283f * static_cast<float>(i) / static_cast<float>(count);
            auto* npc = dynamic_cast<AIEntity*>(manager->CreateMob(
                "Sword" + std::to_string(i), {std::cos(a) * 6, 0, std::sin(a) * 6}, {}));
            npc->ExecuteRessurection(true);
            npc->WantFightCallback.Raise("player", true);
            npcs.push_back(npc);
        }
        InstallLapMarks(engine, laps);
        for (int i = 0; i < 30; ++i) Frame();
    }
    ~Fight() {
        EntityManager::SetCharacterKinds({});
        EntityManager::SetNpcAssets(nullptr, nullptr);
        PlayerEntity::CurrentCharacter.GUID.clear();
    }
    void Frame() {
        if (walking) angle += kFrame * 0.5f;
        if (player->MovementComponent)
            player->MovementComponent->ForceSetPosition(
                {std::cos(angle) * 2, 0, std::sin(angle) * 2});
        engine.Frame(kFrame);
    }
    // Full path searches since the last call; an agent put on the mesh again starts its count
    // afresh, so what it shows then is all new.
    long NewPathSearches() {
        long n = 0;
        for (const engine::NavAgent* agent : engine.FindAll<engine::NavAgent>(true)) {
            const int now = agent->pathSearches();
            int& seen = searchesSeen[agent];
            n += now >= seen ? now - seen : now;
            seen = now;
        }
        return n;
    }
    void Brains() {
        for (AIEntity* npc : npcs)
            if (npc->AI_Behaviour) npc->AI_Behaviour->Execute();
    }

    engine::Engine engine;
    EntityManager* manager = nullptr;
    CharacterEntity* player = nullptr;
    std::vector<AIEntity*> npcs;
    bool walking = true;
    float angle = 0;
    Laps laps;
    std::unordered_map<const engine::NavAgent*, int> searchesSeen;
};

// NPC-frames in which an NPC moved less than 5 mm, and those in which its agent held its
// place while the body pressed on (the brain's hold), counted over the frames it watches;
// and the controllers' moves over them that took their last move's answer.
struct Stillness {
    explicit Stillness(Fight& fight) : fight(fight), moves(Moves()) { Look(); }
    engine::physics_detail::World::MoveCounts& Moves() {
        return fight.engine.System<engine::Physics>().world().moveCounts;
    }
    double ReusedShare() {
        const auto& now = Moves();
        const double made = static_cast<double>(now.made - moves.made);
        return made > 0 ? static_cast<double>(now.reused - moves.reused) / made : 0;
    }
    void Look() {
        last.resize(fight.npcs.size());
        for (size_t i = 0; i < fight.npcs.size(); ++i) {
            const engine::Vector3 now = fight.npcs[i]->BrainBody()->position();
            if (looked) {
                ++npcFrames;
                if (engine::Vector3::Distance(now, last[i]) < 0.005f) ++still;
                const AIBehaviour* model = fight.npcs[i]->AI_Behaviour.get();
                if (model && model->CurrentState() && model->CurrentState()->Holding()) ++held;
            }
            last[i] = now;
        }
        looked = true;
    }
    double Share() const { return npcFrames ? static_cast<double>(still) / npcFrames : 0; }
    double HeldShare() const { return npcFrames ? static_cast<double>(held) / npcFrames : 0; }

    Fight& fight;
    engine::physics_detail::World::MoveCounts moves;
    std::vector<engine::Vector3> last;
    bool looked = false;
    long npcFrames = 0;
    long still = 0;
    long held = 0;
};

// A digest of every object's name, activity and local pose, bit for bit: a speed change that
// leaves the fight the same leaves this the same. Printed on stderr at the end of a fight when
// THARNVALE_POSE_DIGEST is set.
std::uint64_t PoseDigest(const engine::Engine& engine) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (const auto& object : engine.objects()) {
        mix(object->name().data(), object->name().size());
        const bool active = object->activeSelf();
        mix(&active, sizeof active);
        const engine::Transform& t = object->transform();
        const engine::Vector3 p = t.localPosition();
        const engine::Quaternion q = t.localRotation();
        const engine::Vector3 s = t.localScale();
        const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
        mix(values, sizeof values);
    }
    return h;
}
void PrintPoseDigest(const char* fight, int count, const engine::Engine& engine) {
    if (std::getenv("THARNVALE_POSE_DIGEST"))
        std::fprintf(stderr, "pose digest %s/%d: %016llx\n", fight, count,
                     static_cast<unsigned long long>(PoseDigest(engine)));
}

void NpcBrains(benchmark::State& state) {
    Fight fight(static_cast<int>(state.range(0)));
    for (auto _ : state) fight.Brains();
    state.counters["per_npc"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(NpcBrains)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// The NPCs close in over the first half-minute (a second there costs from a third less to a
// third more than later), so the timed minute starts when the crowd has settled round the
// player.
constexpr int kSettleSeconds = 30;
constexpr int kTimedSeconds = 60;

void NpcFight(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Fight fight(count);
    for (int f = 0; f < kSettleSeconds * 60; ++f) fight.Frame();
    double brainSeconds = 0;
    double totalSeconds = 0;
    std::uint64_t allocations = 0;
    long frames = 0;
    Stillness stillness(fight);
    fight.NewPathSearches();
    long searches = 0;
    Laps& laps = fight.laps;
    laps.seconds = {};
    // THARNVALE_HEAP_STACKS set: where the timed frames' blocks were asked for, on stderr.
    const bool stacks = std::getenv("THARNVALE_HEAP_STACKS") != nullptr;
    for (auto _ : state) {
        if (stacks) bench::StartStackCapture();
        const std::uint64_t heapBefore = bench::HeapAllocations();
        const auto start = std::chrono::steady_clock::now();
        laps.running = true;
        laps.last = start;
        for (int f = 0; f < 60; ++f) fight.Frame();
        laps.Mark(kRest);
        laps.running = false;
        const auto mid = std::chrono::steady_clock::now();
        allocations += bench::HeapAllocations() - heapBefore;
        if (stacks) bench::StopStackCapture();
        frames += 60;
        // The brains' part, measured apart on the same fight, and the stillness, looked at
        // once a second outside the timed frames (a still NPC is still over the whole second).
        state.PauseTiming();
        const auto b0 = std::chrono::steady_clock::now();
        for (int f = 0; f < 60; ++f) fight.Brains();
        brainSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
        totalSeconds += std::chrono::duration<double>(mid - start).count();
        stillness.Look();
        searches += fight.NewPathSearches();
        state.ResumeTiming();
    }
    const double npcSeconds = static_cast<double>(state.iterations()) * count;
    state.counters["per_npc_second"] =
        benchmark::Counter(npcSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["brains_share"] = totalSeconds > 0 ? brainSeconds / totalSeconds : 0;
    for (int p = 0; p < kPhases; ++p)
        state.counters[kPhaseNames[p]] = laps.seconds[p] * 1e6 / npcSeconds;
    state.counters["allocs_per_frame"] =
        bench::HeapCountWorks() ? static_cast<double>(allocations) / frames : -1;
    if (stacks) bench::PrintCapturedStacks(stderr);
    PrintPoseDigest("NpcFight", count, fight.engine);
    state.counters["still_share"] = stillness.Share();
    state.counters["moves_reused_share"] = stillness.ReusedShare();
    state.counters["searches_per_npc_second"] = static_cast<double>(searches) / npcSeconds;
}
// The fight goes on from one iteration to the next, so a count the library picked by speed
// would time a different stretch of it in a faster build: every run times the same minute.
BENCHMARK(NpcFight)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Iterations(kTimedSeconds)
    ->Unit(benchmark::kMillisecond);

// The physics step's share of one fight, per NPC and physics step, after the settling
// half-minute; the stillness looked at each frame.
struct StepCost {
    double seconds = 0;
    double still = 0;
    double held = 0;
    double reused = 0;
    // The step's parts (fixed, agents, triggers), per NPC and step.
    std::array<double, 3> parts{};
};
StepCost PhysicsStepCost(bool walking) {
    constexpr int kCount = 50;
    Fight fight(kCount);
    fight.walking = walking;
    for (int f = 0; f < kSettleSeconds * 60; ++f) fight.Frame();
    Stillness stillness(fight);
    fight.laps.seconds = {};
    for (int second = 0; second < kTimedSeconds / 4; ++second) {
        fight.laps.running = true;
        fight.laps.last = std::chrono::steady_clock::now();
        for (int f = 0; f < 60; ++f) {
            fight.Frame();
            fight.laps.Mark(kRest);
            fight.laps.running = false;
            stillness.Look();
            fight.laps.running = true;
            fight.laps.last = std::chrono::steady_clock::now();
        }
        fight.laps.running = false;
    }
    PrintPoseDigest(walking ? "walking ring" : "standing ring", kCount, fight.engine);
    const double steps = 50.0 * (kTimedSeconds / 4);
    const auto& s = fight.laps.seconds;
    const double per = steps * kCount;
    return {(s[kFixed] + s[kAgents] + s[kTriggers]) / per,
            stillness.Share(),
            stillness.HeldShare(),
            stillness.ReusedShare(),
            {s[kFixed] / per, s[kAgents] / per, s[kTriggers] / per}};
}

void NpcStandingOverMoving(benchmark::State& state) {
    StepCost standing, moving;
    for (auto _ : state) {
        standing = PhysicsStepCost(false);
        moving = PhysicsStepCost(true);
    }
    state.counters["standing_step_us"] = standing.seconds * 1e6;
    state.counters["moving_step_us"] = moving.seconds * 1e6;
    state.counters["standing_over_moving"] =
        moving.seconds > 0 ? standing.seconds / moving.seconds : 0;
    state.counters["standing_still_share"] = standing.still;
    state.counters["moving_still_share"] = moving.still;
    state.counters["standing_held_share"] = standing.held;
    state.counters["moving_held_share"] = moving.held;
    state.counters["standing_moves_reused_share"] = standing.reused;
    state.counters["moving_moves_reused_share"] = moving.reused;
    // "fixed_us" and the like, named for the scenario: "standing_fixed_us".
    for (int p = 0; p < 3; ++p) {
        state.counters[std::string("standing_") + kPhaseNames[p]] = standing.parts[p] * 1e6;
        state.counters[std::string("moving_") + kPhaseNames[p]] = moving.parts[p] * 1e6;
    }
}
BENCHMARK(NpcStandingOverMoving)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
