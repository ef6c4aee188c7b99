// Per-frame cost of the engine core, and the warm path of manager lookups.
//   build/release/bin/engine_bench   (release build: cmake --preset release && cmake --build
//   --preset release)
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "game/core/base_manager.h"

namespace game {
class BenchManager : public BaseManager<BenchManager> {};
}  // namespace game

namespace {

class Mover : public engine::Component {
public:
    float speed = 1;
    void Update() override {
        engine::Transform& t = GetTransform();
        glm::vec3 p = t.LocalPosition();
        p.y -= speed * engine::GetTime().deltaTime;
        t.SetLocalPosition(p);
    }
};

class Spinner : public engine::Component {
public:
    float angle = 0;
    void FixedUpdate() override { angle += 90 * engine::GetTime().deltaTime; }
};

std::string ObjectsScene(int count) {
    std::string s = R"({ "objects": [ )";
    for (int i = 0; i < count; ++i) {
        if (i) s += ",";
        s += R"({ "name": "O)" + std::to_string(i) +
             R"(", "components": [ { "type": "Mover" }, { "type": "Spinner" } ] })";
    }
    return s + " ] }";
}

std::unique_ptr<engine::Engine> MakeEngine(const std::string& scene) {
    auto e = std::make_unique<engine::Engine>();
    engine::RegisterComponent<Mover>(e->GetRegistry(), "Mover").Field("speed", &Mover::speed);
    engine::RegisterComponent<Spinner>(e->GetRegistry(), "Spinner");
    engine::RegisterComponent<game::BenchManager>(e->GetRegistry(), "BenchManager");
    if (!e->Content().AddSceneText("S", scene).empty()) return nullptr;
    e->Scenes().LoadSceneAsync("S");
    for (int i = 0; i < 1000 && !e->Scenes().IsLoaded("S"); ++i) e->Step(1.0f / 60);
    e->Step(1.0f / 60);
    return e;
}

// One frame of 1/60 s: each frame runs about 0.83 physics steps (0.02 s each) on average.
void BM_Frame1000Objects(benchmark::State& state) {
    auto e = MakeEngine(ObjectsScene(static_cast<int>(state.range(0))));
    if (!e) return state.SkipWithError("scene did not load");
    for (auto _ : state) e->Step(1.0f / 60);
    state.counters["components"] = static_cast<double>(e->UpdatingCount());
}
BENCHMARK(BM_Frame1000Objects)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The manager sits after 1,000 objects: the worst case for the scene search.
std::string SceneWithManagerLast() {
    std::string s = ObjectsScene(1000);
    s.insert(s.size() - 4, R"(, { "name": "M", "components": [ { "type": "BenchManager" } ] })");
    return s;
}

void BM_InstanceWarm(benchmark::State& state) {
    auto e = MakeEngine(SceneWithManagerLast());
    if (!e || !game::BenchManager::Instance()) return state.SkipWithError("no manager");
    for (auto _ : state) benchmark::DoNotOptimize(game::BenchManager::Instance());
}
BENCHMARK(BM_InstanceWarm);

// The cold path, for comparison: the scene search that the cache avoids.
void BM_FindObjectOfTypeCold(benchmark::State& state) {
    auto e = MakeEngine(SceneWithManagerLast());
    if (!e) return state.SkipWithError("scene did not load");
    for (auto _ : state) benchmark::DoNotOptimize(e->FindObjectOfType<game::BenchManager>());
}
BENCHMARK(BM_FindObjectOfTypeCold);

// N listeners subscribed, then unsubscribed one by one, oldest first: the cost per listener
// should not grow with N.
void BM_EventUnsubscribeAll(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<engine::EventToken> tokens(count);
    for (auto _ : state) {
        engine::Event<int> event;
        for (auto& t : tokens) t = event.Subscribe([](int) {});
        for (auto t : tokens) event.Unsubscribe(t);
        benchmark::DoNotOptimize(event.ListenerCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_EventUnsubscribeAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
