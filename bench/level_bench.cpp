// A level at its busiest and a stress case of 1,000 objectives: the game's CPU per frame, and
// the engine's physics step against a bare Box2D world with the same bodies.
//
//   build/bin/level_bench
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/internal/physics_world.h"
#include "game/ads/ad_services.h"
#include "game/core/game_manager.h"
#include "game/gameplay/game_scene_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/objective_controller.h"
#include "game/gameplay/player_magnet.h"
#include "game/gameplay/score_manager.h"
#include "game/gameplay/spawner.h"
#include "game/register_game.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;

/// The shipped content with the boot scene's managers and one level scene, playing.
class LevelRun {
public:
    explicit LevelRun(const char* scene) {
        engine::EngineConfig config;
        config.assetsFolder = GALERUN_ASSETS_DIR;
        engine_ = std::make_unique<engine::Engine>(config);
        engine_->AddSystem(game::AdServices::CreateSimulated());
        game::RegisterGameTypes(engine_->GetRegistry());
        engine_->LoadContent();
        Load("_PersistentScene");
        Load(scene);
        engine_->Step(kFrame);
    }
    engine::Engine& E() { return *engine_; }
    void Load(const char* name) {
        auto op = engine_->Scenes().LoadSceneAsync(name);
        for (int i = 0; op && !op->IsDone() && i < 2000; ++i) engine_->Step(kFrame);
    }
    /// The player can neither die nor win, so the level goes on whatever it touches.
    void KeepPlayerAlive() {
        if (auto* health = engine_->FindObjectOfType<game::HealthController>()) {
            health->maxVal = 1e9f;
            health->currVal = 1e9f;
        }
        if (auto* score = engine_->FindObjectOfType<game::ScoreManager>()) score->scoreReq = 1e9f;
    }
    /// Play starts, the player cannot die, and every spawner is in its bonus phase.
    void PlayAtTheBusiest() {
        auto* gm = engine_->FindObjectOfType<game::GameManager>();
        gm->ToggleTimerStart(true);
        gm->TogglePlayerActive(true);
        gm->ToggleSpawner(true);
        KeepPlayerAlive();
        for (game::Spawner* s : engine_->FindObjectsOfType<game::Spawner>()) {
            s->currLevel = s->maxSpawnLevel - 1;
            s->UpscaleProgression(1);
            s->progressionTime = 1e9f;  // stay in the bonus phase
        }
    }
    int Objectives() {
        return static_cast<int>(engine_->FindObjectsOfType<game::ObjectiveController>().size());
    }

private:
    std::unique_ptr<engine::Engine> engine_;
};

void BM_LevelAtItsBusiest(benchmark::State& state) {
    LevelRun run("GameScene");
    run.PlayAtTheBusiest();
    for (int i = 0; i < 60 * 20; ++i) run.E().Step(kFrame);  // fill the sky
    long objectives = 0;
    for (auto _ : state) {
        run.E().Step(kFrame);
        objectives += run.Objectives();
    }
    state.counters["objectives"] =
        static_cast<double>(objectives) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelAtItsBusiest)->Unit(benchmark::kMicrosecond);

/// Where the stress grid's objective `i` starts: 40 to a row across the screen, the rows from
/// beyond the magnet's reach of the player (at 0, -4.65) upwards. They swing only sideways, so
/// none is ever collected and the level keeps all of them.
b2Vec2 GridPoint(int i) {
    return {-4.0f + static_cast<float>(i % 40) * 0.2f, -0.4f + static_cast<float>(i / 40) * 0.45f};
}

/// 1,000 objectives swinging across the screen (they never leave it), plus the level's own;
/// the player lives through them.
void AddStressObjectives(LevelRun& run, int count) {
    run.KeepPlayerAlive();
    engine::Engine& e = run.E();
    const engine::Prefab orb = e.Content().GetPrefab("GoodOrbStorm");
    engine::SceneObject* holder = e.Scenes().GetSceneByName("GameScene")->Find("Spawner");
    auto* spawner = holder->GetComponent<game::Spawner>();
    for (int i = 0; i < count; ++i) {
        const glm::vec3 at{GridPoint(i).x, GridPoint(i).y, 0};
        auto* o = e.Instantiate(orb, holder, at)->GetComponent<game::ObjectiveController>();
        o->lifeSpan = 0;
        o->moveType = game::ObjectiveMoveType::Slalom;
        o->slalomRange = 1.5f;
        o->direction = {1, 0, 0};
        o->speed = {2, 0, 0};
        o->StopAllRoutines();  // no lifespan
        spawner->spawnedObjects.emplace_back(&o->GetObject());
    }
}

/// A stress case timed an empty level if the level ended under it.
void CheckStillStressed(benchmark::State& state, LevelRun& run) {
    const int objectives = run.Objectives();
    state.counters["objectives"] = objectives;
    if (objectives < 1000) state.SkipWithError("the level ended: its objectives are gone");
}

void BM_Stress1000Objectives(benchmark::State& state) {
    LevelRun run("GameScene");
    AddStressObjectives(run, 1000);
    run.E().Step(kFrame);
    for (auto _ : state) run.E().Step(kFrame);
    CheckStillStressed(state, run);
}
BENCHMARK(BM_Stress1000Objectives)->Unit(benchmark::kMicrosecond);

// The same with the magnet and slow time on for the whole run: what the items add per frame
// when every objective is in the magnet's list (each is measured; the grid lies just beyond
// its reach).
void BM_Stress1000MagnetAndSlowTime(benchmark::State& state) {
    LevelRun run("GameScene");
    AddStressObjectives(run, 1000);
    run.E().Step(kFrame);
    run.E().FindObjectOfType<game::PlayerMagnet>()->Activate(1e9f);
    game::GameSceneController::Instance()->SlowFall(0.5f, 1e9f);
    for (auto _ : state) run.E().Step(kFrame);
    CheckStillStressed(state, run);
}
BENCHMARK(BM_Stress1000MagnetAndSlowTime)->Unit(benchmark::kMicrosecond);

// The physics alone, one step: the engine syncing 1,000 moved trigger colliders and the player
// into Box2D, stepping and delivering contacts...
void BM_Stress1000EnginePhysicsStep(benchmark::State& state) {
    LevelRun run("GameScene");
    AddStressObjectives(run, 1000);
    run.E().Step(kFrame);
    auto* physics = run.E().GetSystem<engine::PhysicsWorld>();
    auto objectives = run.E().FindObjectsOfType<game::ObjectiveController>();
    float t = 0;
    for (auto _ : state) {
        t += kStep;
        for (size_t i = 0; i < objectives.size(); ++i) {
            glm::vec3 p = objectives[i]->GetTransform().Position();
            p.x += std::sin(t + static_cast<float>(i)) * 0.02f;
            objectives[i]->GetTransform().SetPosition(p);
        }
        physics->FixedStep(run.E(), kStep);
    }
    state.counters["bodies"] = physics->BodyCount();
    state.counters["contacts"] = physics->World().GetContactCount();
    CheckStillStressed(state, run);
}
BENCHMARK(BM_Stress1000EnginePhysicsStep)->Unit(benchmark::kMicrosecond);

// ...against bare Box2D with the same bodies: static trigger circles moved by SetTransform and
// one dynamic player circle.
void BM_Stress1000BareBox2DStep(benchmark::State& state) {
    b2World world({0, -9.81f});
    b2BodyDef playerDef;
    playerDef.type = b2_dynamicBody;
    playerDef.gravityScale = 0;
    playerDef.position = {0, -4.65f};
    b2CircleShape player;
    player.m_radius = 0.55f;
    world.CreateBody(&playerDef)->CreateFixture(&player, 1);
    b2CircleShape circle;
    circle.m_radius = 0.42f;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.isSensor = true;
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 1000; ++i) {
        b2BodyDef def;
        def.position = GridPoint(i);
        b2Body* b = world.CreateBody(&def);
        b->CreateFixture(&fd);
        bodies.push_back(b);
    }
    float t = 0;
    for (auto _ : state) {
        t += kStep;
        for (size_t i = 0; i < bodies.size(); ++i) {
            b2Vec2 p = bodies[i]->GetPosition();
            p.x += std::sin(t + static_cast<float>(i)) * 0.02f;
            bodies[i]->SetTransform(p, bodies[i]->GetAngle());
        }
        world.Step(kStep, 8, 3);
    }
    state.counters["bodies"] = world.GetBodyCount();
    state.counters["contacts"] = world.GetContactCount();
}
BENCHMARK(BM_Stress1000BareBox2DStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
