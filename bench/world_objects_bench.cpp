// One physics step over 300 world-object volumes while 50 NPC bodies cross them: the trigger
// reports alone (each volume with a component that only counts them) against the same
// reports handled by the world objects (traders looking up their serving character, shrine
// keepers switching their light, ambient zones and hiders judging the body). The objects'
// handling should add at most 10 % to the bare reports.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "game/characters/body/body_layers.h"
#include "game/characters/body/humanoid_wrapper.h"
#include "game/world/interactive_menus.h"
#include "game/world/interactive_triggers.h"
#include "game/world/world_object_layers.h"

namespace {

using namespace engine;
using namespace tharnvale;

constexpr int kVolumes = 300;
constexpr int kBodies = 50;
constexpr float kSpacing = 4.0f;  // volumes on a 20 x 15 grid, 4 units apart
constexpr int kColumns = 20;

class CountReports final : public Component {
public:
    int reports = 0;
    void OnTriggerEnter(Collider&) override { ++reports; }
    void OnTriggerExit(Collider&) override { ++reports; }
};

struct Field {
    explicit Field(bool objects) {
        Log::SetStderr(false);
        KeepBodyPartsApart();
        KeepWorldVolumesOnBodies();
        for (int i = 0; i < kVolumes; ++i) {
            SceneObject& o = engine.CreateObject("Volume");
            o.SetLayer(kWorldObjectVolumeLayer);
            o.transform().SetPosition({(i % kColumns) * kSpacing, 0, (i / kColumns) * kSpacing});
            auto* box = o.AddComponent<BoxCollider>();
            box->SetSize({3, 2, 3});
            box->SetIsTrigger(true);
            if (!objects) {
                o.AddComponent<CountReports>();
                continue;
            }
            switch (i % 4) {
                case 0:
                    o.AddComponent<InteractiveTrader>()->Guid = "T" + std::to_string(i);
                    break;
                case 1: {
                    auto* keeper = o.AddComponent<InteractiveGateKeeper>();
                    keeper->pointLight = Ref(o.AddComponent<Light>());
                    break;
                }
                case 2:
                    o.AddComponent<InteractiveAudioChanger>();
                    break;
                default:
                    o.AddComponent<InteractiveHider>();
                    break;
            }
        }
        for (int i = 0; i < kBodies; ++i) {
            SceneObject& o = engine.CreateObject("Npc");
            o.SetLayer(kNpcBodyLayer);
            o.AddComponent<HumanoidWrapper>()->OwnerGUID = "Villager" + std::to_string(i);
            o.AddComponent<BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
            bodies.push_back(&o);
        }
        Place(0);
    }
    ~Field() { Log::SetStderr(true); }

    // Each body walks along its own row, crossing a volume every few steps.
    void Place(int step) {
        for (int i = 0; i < kBodies; ++i) {
            const float x = static_cast<float>((step * 7 + i * 13) % (kColumns * 40)) * 0.1f;
            bodies[i]->transform().SetPosition({x, 0.5f, (i % 15) * kSpacing});
        }
    }

    Engine engine;
    std::vector<SceneObject*> bodies;
    int step = 0;
};

// Counts the bodies' own reports, so both variants show how many meetings a step made.
class BodyReports final : public Component {
public:
    static inline int reports = 0;
    void OnTriggerEnter(Collider&) override { ++reports; }
    void OnTriggerExit(Collider&) override { ++reports; }
};

void Run(benchmark::State& state, bool objects) {
    Field field(objects);
    for (SceneObject* body : field.bodies) body->AddComponent<BodyReports>();
    BodyReports::reports = 0;
    for (auto _ : state) {
        field.Place(++field.step);
        field.engine.Frame(0.02f);
    }
    state.counters["reports/step"] = benchmark::Counter(static_cast<double>(BodyReports::reports) /
                                                        static_cast<double>(state.iterations()));
}

void BM_WorldVolumes_BareReports(benchmark::State& state) {
    Run(state, false);
}
void BM_WorldVolumes_ObjectsHandling(benchmark::State& state) {
    Run(state, true);
}

BENCHMARK(BM_WorldVolumes_BareReports)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldVolumes_ObjectsHandling)->Unit(benchmark::kMicrosecond);

}  // namespace
