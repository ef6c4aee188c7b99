// Per-frame cost of the engine core, and the warm path of manager lookups.
//   build/release/bin/engine_bench   (release build: cmake --preset release && cmake --build
//   --preset release)
#include <benchmark/benchmark.h>

#include "engine/content/reflect.h"
#include "engine/content/register_engine.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/foundations/base_manager.h"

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

// 10,000 components that override no per-frame callback (labels, images, markers). Known by
// type, they cost nothing per frame; attached as components of unknown type, the engine must
// call all three callbacks on each, as it once did for every component.
class Marker : public engine::Component {
public:
    int id = 0;
};

void BM_FrameInertComponents(benchmark::State& state) {
    const bool knownType = state.range(0) != 0;
    engine::Engine e;
    if (!e.Content().AddSceneText("S", R"({ "objects": [ { "name": "Root" } ] })").empty())
        return state.SkipWithError("scene did not load");
    e.Scenes().LoadSceneAsync("S");
    for (int i = 0; i < 100 && !e.Scenes().IsLoaded("S"); ++i) e.Step(1.0f / 60);
    engine::SceneObject* root = e.Scenes().GetSceneByName("S")->Find("Root");
    for (int i = 0; i < 10000; ++i) {
        if (knownType)
            root->AddComponent<Marker>();
        else
            root->Attach(std::make_unique<Marker>());
    }
    e.Step(1.0f / 60);
    for (auto _ : state) e.Step(1.0f / 60);
    state.counters["updating"] = static_cast<double>(e.UpdatingCount());
}
BENCHMARK(BM_FrameInertComponents)
    ->ArgName("knownType")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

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

struct Announcer {};

// N listeners connected, then disconnected one by one, oldest first: the cost per listener
// should not grow with N.
void BM_EventUnsubscribeAll(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<engine::ScopedConnection> connections(count);
    for (auto _ : state) {
        engine::Event<Announcer, int> event;
        for (auto& c : connections) c = event.Sink().Connect([](int) {});
        for (auto& c : connections) c.Disconnect();
        benchmark::DoNotOptimize(event.ListenerCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_EventUnsubscribeAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What every object listens to, as screens listen to a manager's notifications.
engine::Event<Announcer> g_announcement;

// A level's worth of objects: each with a body, a collider, a routine waiting on it and a
// listener.
class Waiter : public engine::Component {
public:
    void Start() override {
        StartRoutine(Wait());
        Listen(g_announcement, [] {});
    }
    engine::Routine Wait() { co_await engine::WaitForSeconds(1e6f); }
};

// Objects on a grid one unit apart; touching ones carry triggers 1.5 units wide, so each
// overlaps its eight neighbours (about four touching pairs an object).
std::string BodiesScene(int count, bool touching) {
    const char* collider =
        touching ? R"({ "type": "BoxCollider", "size": [1.5, 1.5], "isTrigger": true })"
                 : R"({ "type": "BoxCollider", "size": [0.5, 0.5] })";
    std::string s = R"({ "objects": [ )";
    for (int i = 0; i < count; ++i) {
        if (i) s += ",";
        s += R"({ "name": "O)" + std::to_string(i) + R"(", "position": [)" +
             std::to_string(i % 100) + ", " + std::to_string(i / 100) +
             R"(, 0], "components": [ { "type": "Rigidbody", "useGravity": false }, )" + collider +
             R"(, { "type": "Waiter" } ] })";
    }
    return s + " ] }";
}

std::unique_ptr<engine::Engine> MakeBodies(int count, bool touching) {
    engine::EngineConfig config;
    config.sceneBuildBudget = 1 << 30;  // set-up is not what is measured
    auto e = std::make_unique<engine::Engine>(config);
    engine::RegisterComponent<Waiter>(e->GetRegistry(), "Waiter");
    engine::RegisterEngineTypes(e->GetRegistry());
    if (!e->Content().AddSceneText("S", BodiesScene(count, touching)).empty()) return nullptr;
    e->Scenes().LoadSceneAsync("S");
    for (int i = 0; i < 1000 && !e->Scenes().IsLoaded("S"); ++i) e->Step(1.0f / 60);
    e->Step(1.0f / 60);  // the first step finds the touching pairs
    return e;
}

// Times `removeAll` (then the frame that carries it out) on a fresh scene of `count` objects
// per iteration; reports the cost per object.
template <class Fn>
void MeasureRemoval(benchmark::State& state, Fn&& removeAll) {
    const int count = static_cast<int>(state.range(0));
    const bool touching = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = MakeBodies(count, touching);
        if (!e) return state.SkipWithError("scene did not load");
        state.ResumeTiming();
        removeAll(*e);
        e->Step(1.0f / 60);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["perObject"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Destroying every object at once.
void BM_DestroyAllWithBodiesAndRoutines(benchmark::State& state) {
    MeasureRemoval(state, [](engine::Engine& e) {
        std::vector<engine::SceneObject*> roots;
        for (const auto& r : e.Scenes().GetSceneByName("S")->Roots()) roots.push_back(r.get());
        for (auto* r : roots) e.Destroy(r);
    });
}
// Enough fresh scenes per case for a median that holds still from run to run.
BENCHMARK(BM_DestroyAllWithBodiesAndRoutines)
    ->ArgNames({"objects", "touching"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UnloadWithBodiesAndRoutines(benchmark::State& state) {
    MeasureRemoval(state, [](engine::Engine& e) { e.Scenes().UnloadSceneAsync("S"); });
}
BENCHMARK(BM_UnloadWithBodiesAndRoutines)
    ->ArgNames({"objects", "touching"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Loading a 1,000-object scene asynchronously with the default pacing: the frames it takes,
// and the CPU time of the whole load.
void BM_LoadScene1000(benchmark::State& state) {
    engine::Engine e;
    engine::RegisterComponent<Mover>(e.GetRegistry(), "Mover").Field("speed", &Mover::speed);
    engine::RegisterComponent<Spinner>(e.GetRegistry(), "Spinner");
    if (!e.Content().AddSceneText("S", ObjectsScene(1000)).empty())
        return state.SkipWithError("scene did not load");
    long frames = 0;
    for (auto _ : state) {
        e.Scenes().LoadSceneAsync("S");
        long n = 0;
        while (!e.Scenes().IsLoaded("S") && n < 100000) {
            e.Step(1.0f / 60);
            ++n;
        }
        frames += n;
        state.PauseTiming();
        e.Scenes().UnloadSceneAsync("S");
        e.Step(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
