// Frame costs of the presentation layer: moving trigger bodies through the engine against a
// bare Box2D world doing the same work, and a user-interface screen of 200 elements.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "engine/content/reflect.h"
#include "engine/core/draw_list.h"
#include "engine/core/engine.h"
#include "engine/internal/physics_world.h"
#include "engine/internal/sdl_window.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_system.h"
#include "game/register_game.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kFallSpeed = 4.0f;

// Where body i starts: a grid 9 units wide over 20 units of height.
b2Vec2 StartOf(int i) {
    return {-4.5f + static_cast<float>(i % 30) * 0.3f, -10.0f + static_cast<float>(i / 30) * 0.6f};
}

// Falls at a steady speed by transform writes and wraps round, as objectives stream down;
// still until `falling`, so that timing starts with every body on its grid point.
class Faller : public engine::Component {
public:
    static inline bool falling = false;
    void FixedUpdate() override {
        if (!falling) return;
        glm::vec3 p = GetTransform().Position();
        p.y -= kFallSpeed * kStep;
        if (p.y < -10.0f) p.y += 20.0f;
        GetTransform().SetPosition(p);
    }
};

// Counts trigger entries, standing in for an objective's contact handler.
class Counter : public engine::Component {
public:
    static inline long hits = 0;
    void OnTriggerEnter(engine::Collider&) override { ++hits; }
};

// Counts as the engine's dispatch does: one entry for each side that is not the player, since
// every moving body has a counter and two of them touching both hear of it.
class CountingListener : public b2ContactListener {
public:
    const b2Body* player = nullptr;
    long hits = 0;
    void BeginContact(b2Contact* c) override {
        hits += (c->GetFixtureA()->GetBody() != player) + (c->GetFixtureB()->GetBody() != player);
    }
};

// Contacts whose shapes overlap at the end of the last step.
int TouchingContacts(b2World& world) {
    int touching = 0;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) touching += c->IsTouching();
    return touching;
}

// The same work in bare Box2D: a player box and `count` sensor circles moved by SetTransform.
class BareWorld {
public:
    explicit BareWorld(int count) : world_({0, -9.81f}) {
        world_.SetContactListener(&listener_);
        b2BodyDef playerDef;
        playerDef.type = b2_dynamicBody;
        playerDef.gravityScale = 0;
        playerDef.allowSleep = false;
        b2PolygonShape box;
        box.SetAsBox(1, 1);
        b2Body* player = world_.CreateBody(&playerDef);
        player->CreateFixture(&box, 1);
        listener_.player = player;
        b2CircleShape circle;
        circle.m_radius = 0.1f;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.isSensor = true;
        for (int i = 0; i < count; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.gravityScale = 0;
            def.allowSleep = false;
            def.position = StartOf(i);
            b2Body* b = world_.CreateBody(&def);
            b->CreateFixture(&fd);
            bodies_.push_back(b);
        }
        // A still step, as the engine's load frame takes: the overlaps on the grid are found
        // before counting starts.
        world_.Step(kStep, 8, 3);
        listener_.hits = 0;
    }
    void Step() {
        for (b2Body* b : bodies_) {
            b2Vec2 p = b->GetPosition();
            p.y -= kFallSpeed * kStep;
            if (p.y < -10.0f) p.y += 20.0f;
            b->SetTransform(p, 0);
        }
        world_.Step(kStep, 8, 3);
    }
    long Hits() const { return listener_.hits; }
    int Touching() { return TouchingContacts(world_); }

private:
    b2World world_;
    CountingListener listener_;
    std::vector<b2Body*> bodies_;
};

void BM_EngineTriggerBodies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::EngineConfig config;
    config.fixedDeltaTime = kStep;
    config.sceneBuildBudget = 1 << 30;  // the whole scene in its first frame
    config.sceneBuildSeconds = 1e9;
    engine::Engine e(config);
    game::RegisterGameTypes(e.GetRegistry());
    engine::RegisterComponent<Faller>(e.GetRegistry(), "Faller");
    engine::RegisterComponent<Counter>(e.GetRegistry(), "Counter");
    std::string objects =
        R"({ "name": "Player", "components": [ { "type": "Rigidbody", "useGravity": false },
                               { "type": "BoxCollider", "size": [2, 2] } ] })";
    for (int i = 0; i < count; ++i) {
        const b2Vec2 p = StartOf(i);
        objects += fmt::format(R"(, {{ "name": "O{}", "position": [{}, {}, 0], "components": [
            {{ "type": "Rigidbody", "isKinematic": true }}, {{ "type": "CircleCollider", "radius": 0.1, "isTrigger": true }},
            {{ "type": "Faller" }}, {{ "type": "Counter" }} ] }})",
                               i, p.x, p.y);
    }
    e.Content().AddSceneText("Bench", "{ \"objects\": [" + objects + "] }");
    Faller::falling = false;
    e.Scenes().LoadSceneAsync("Bench");
    for (int i = 0; i < 100 && !e.Scenes().IsLoaded("Bench"); ++i) e.Step(kStep);
    e.Step(kStep);  // the bodies are made, on their grid points
    Counter::hits = 0;
    Faller::falling = true;
    for (auto _ : state) e.Step(kStep);  // one fixed step per frame
    Faller::falling = false;
    state.counters["hitsPerFrame"] = benchmark::Counter(static_cast<double>(Counter::hits) /
                                                        static_cast<double>(state.iterations()));
    // Both sides did the same work only if bare Box2D, given as many steps, saw the same.
    BareWorld bare(count);
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) bare.Step();
    const int touching = TouchingContacts(e.GetSystem<engine::PhysicsWorld>()->World());
    if (bare.Hits() != Counter::hits || bare.Touching() != touching)
        state.SkipWithError(fmt::format("{} trigger entries and {} contacts, bare Box2D {} and {}",
                                        Counter::hits, touching, bare.Hits(), bare.Touching())
                                .c_str());
}
BENCHMARK(BM_EngineTriggerBodies)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BareBox2DTriggerBodies(benchmark::State& state) {
    BareWorld world(static_cast<int>(state.range(0)));
    for (auto _ : state) world.Step();
    state.counters["hitsPerFrame"] = benchmark::Counter(static_cast<double>(world.Hits()) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareBox2DTriggerBodies)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// 200 elements: 40 rows of a panel image, an icon, a label, a filled bar and a price text.
void LoadShop(engine::Engine& e) {
    game::RegisterGameTypes(e.GetRegistry());
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        rows += fmt::format(
            R"({}{{ "name": "Row{}", "rect": {{ "anchor": [0.5, {}], "size": [1000, 44] }}, "components": [
              {{ "type": "Image" }}, {{ "type": "Button" }} ], "children": [
            {{ "name": "Icon", "rect": {{ "anchor": [0.05, 0.5], "size": [40, 40] }}, "components": [ {{ "type": "Image" }} ] }},
            {{ "name": "Label", "rect": {{ "anchor": [0.3, 0.5], "size": [300, 40] }}, "components": [ {{ "type": "Text", "text": "Item {}" }} ] }},
            {{ "name": "Bar", "rect": {{ "anchor": [0.7, 0.5], "size": [300, 20] }}, "components": [
                {{ "type": "Image", "fillMethod": "Horizontal", "fillAmount": 0.5 }} ] }},
            {{ "name": "Price", "rect": {{ "anchor": [0.95, 0.5], "size": [80, 40] }}, "components": [ {{ "type": "Text", "text": "{} coins" }} ] }} ] }})",
            i ? "," : "", i, 0.02 + 0.024 * i, i, i * 10);
    }
    e.Content().AddSceneText(
        "Shop",
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [ )" +
            rows + "] } ] }");
    e.Scenes().LoadSceneAsync("Shop");
    for (int i = 0; i < 400 && !e.Scenes().IsLoaded("Shop"); ++i) e.Step(1.0f / 60);
}

void BM_UiScreen200(benchmark::State& state) {
    engine::Engine e;
    LoadShop(e);
    auto* ui = e.GetSystem<engine::UiSystem>();
    size_t items = 0;
    float x = 0;
    for (auto _ : state) {
        // A frame: the pointer moves and presses, taps are hit tested, the screen is listed for
        // drawing.
        x = std::fmod(x + 7.0f, 1080.0f);
        e.GetInput().PointerMove({x, 900});
        e.Step(1.0f / 60);
        benchmark::DoNotOptimize(ui->ButtonAt(e, {x, 900}));
        const auto list = engine::BuildDrawList(e);
        items = list.size();
    }
    state.counters["drawItems"] = static_cast<double>(items);
}
BENCHMARK(BM_UiScreen200)->Unit(benchmark::kMicrosecond);

// The same screen drawn by the window's renderer: SDL's software renderer on the dummy video
// driver, so it runs anywhere (a GPU renderer in a real window is faster).
void BM_UiScreen200Rendered(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // SDL_VIDEODRIVER=x11 measures a real window
    engine::Engine e;
    LoadShop(e);
    std::string error;
    auto window = engine::SdlWindow::Open(e, {}, &error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    e.AddSystem(std::move(window));
    e.Step(1.0f / 60);  // texts and sprites are made once
    for (auto _ : state) e.Step(1.0f / 60);
}
BENCHMARK(BM_UiScreen200Rendered)->Unit(benchmark::kMicrosecond);

}  // namespace
