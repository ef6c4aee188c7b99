// A spin's physics cost per step: the prize wheel through the engine (a hinged body with eight
// peg triggers, continuous contacts, a speed limit and angular damping, braked on each peg)
// against the same bodies in a bare Box2D world doing the same work, sub-steps included. Each
// benchmark loops over whole spins: kicked to its top speed, run until it rests, kicked again.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/internal/physics_world.h"
#include "engine/physics/physics.h"
#include "game/register_game.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kPegs = 8;
constexpr float kPegCircle = 3.42f, kPegRadius = 0.12f;
constexpr float kInertia = 0.2f, kDamping = 0.3f, kTopSpeed = 20, kKick = 3000000;
constexpr float kBrake = 0.7f, kStopSpeed = 1.0f;  // squared angular speed
constexpr float kPi = 3.14159265f;

b2Vec2 PegAt(int i) {
    const float a = kPi / 2 + kPi / kPegs + 2 * kPi * static_cast<float>(i) / kPegs;
    return {kPegCircle * std::cos(a), kPegCircle * std::sin(a)};
}

// The wheel's brake and stop, as the game's wheel does them, without its screen.
class BenchBrake : public engine::Component {
public:
    static inline long pegs = 0;
    bool resting = true;
    void OnTriggerEnter(engine::Collider&) override {
        auto* rb = GetComponent<engine::Rigidbody>();
        ++pegs;
        rb->AddTorque(rb->AngularVelocity() * -kBrake);
    }
    void FixedUpdate() override {
        auto* rb = GetComponent<engine::Rigidbody>();
        const float w = rb->AngularVelocity().z;
        if (!resting && w * w < kStopSpeed) {
            rb->Sleep();
            resting = true;
        } else if (resting) {
            rb->AddTorque({0, 0, kKick});
            resting = false;
        }
    }
};

// The wheel's scene in an engine, warmed up and ready to step.
std::unique_ptr<engine::Engine> WheelEngine() {
    engine::EngineConfig config;
    config.fixedDeltaTime = kStep;
    auto engine = std::make_unique<engine::Engine>(config);
    engine::Engine& e = *engine;
    game::RegisterGameTypes(e.GetRegistry());
    engine::RegisterComponent<BenchBrake>(e.GetRegistry(), "BenchBrake");
    std::string pegs;
    for (int i = 0; i < kPegs; ++i) {
        pegs += fmt::format(R"({}{{ "name": "Peg{}", "position": [{}, {}, 0], "components": [
            {{ "type": "CircleCollider", "radius": {}, "isTrigger": true }} ] }})",
                            i ? "," : "", i, PegAt(i).x, PegAt(i).y, kPegRadius);
    }
    e.Content().AddSceneText("Bench",
                             fmt::format(R"({{ "objects": [
      {{ "name": "Wheel", "components": [
          {{ "type": "Rigidbody", "useGravity": false, "inertia": {}, "angularDrag": {},
             "maxAngularVelocity": {}, "collisionDetection": "Continuous" }},
          {{ "type": "HingeJoint" }}, {{ "type": "BenchBrake" }} ], "children": [ {} ] }},
      {{ "name": "Pointer", "position": [0, {}, 0], "components": [
          {{ "type": "BoxCollider", "size": [0.04, 0.6], "center": [-0.14, 0], "isTrigger": true }} ] }} ] }})",
                                         kInertia, kDamping, kTopSpeed, pegs, kPegCircle + 0.05f));
    e.Scenes().LoadSceneAsync("Bench");
    for (int i = 0; i < 400 && !e.Scenes().IsLoaded("Bench"); ++i) e.Step(kStep);
    e.Step(kStep);
    return engine;
}

// Whole frames: the wheel's FixedUpdate, the physics step and its contacts, the rest of the frame.
void BM_EngineWheelSpin(benchmark::State& state) {
    auto e = WheelEngine();
    BenchBrake::pegs = 0;
    for (auto _ : state) e->Step(kStep);  // one fixed step per frame
    state.counters["pegsPerStep"] = benchmark::Counter(static_cast<double>(BenchBrake::pegs) /
                                                       static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EngineWheelSpin)->Unit(benchmark::kMicrosecond);

// The physics system's step alone (with its contacts delivered), the kick and stop done here.
void BM_EngineWheelPhysicsStep(benchmark::State& state) {
    auto e = WheelEngine();
    auto* physics = e->GetSystem<engine::PhysicsWorld>();
    auto* brake = e->FindObjectOfType<BenchBrake>();
    BenchBrake::pegs = 0;
    for (auto _ : state) {
        brake->FixedUpdate();
        physics->FixedStep(*e, kStep);
    }
    state.counters["pegsPerStep"] = benchmark::Counter(static_cast<double>(BenchBrake::pegs) /
                                                       static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EngineWheelPhysicsStep)->Unit(benchmark::kMicrosecond);

class PegListener : public b2ContactListener {
public:
    long pegs = 0;
    bool braking = false;
    void BeginContact(b2Contact*) override {
        ++pegs;
        braking = true;
    }
};

// The same bodies, sub-steps, brake, limit and stop written straight against Box2D.
void BM_BareBox2DWheelSpin(benchmark::State& state) {
    b2World world({0, -9.81f});
    world.SetAutoClearForces(false);
    PegListener listener;
    world.SetContactListener(&listener);
    b2BodyDef wheelDef;
    wheelDef.type = b2_dynamicBody;
    wheelDef.gravityScale = 0;
    wheelDef.allowSleep = false;
    wheelDef.angularDamping = kDamping;
    b2Body* wheel = world.CreateBody(&wheelDef);
    for (int i = 0; i < kPegs; ++i) {
        b2CircleShape peg;
        peg.m_radius = kPegRadius;
        peg.m_p = PegAt(i);
        b2FixtureDef fd;
        fd.shape = &peg;
        fd.isSensor = true;
        fd.density = 1;
        wheel->CreateFixture(&fd);
    }
    b2MassData md{1, {0, 0}, kInertia};
    wheel->SetMassData(&md);
    b2BodyDef pinDef;
    b2Body* pin = world.CreateBody(&pinDef);
    b2RevoluteJointDef joint;
    joint.Initialize(pin, wheel, {0, 0});
    world.CreateJoint(&joint);
    b2BodyDef pointerDef;
    pointerDef.position = {0, kPegCircle + 0.05f};
    b2PolygonShape pointerBox;
    pointerBox.SetAsBox(0.02f, 0.3f, {-0.14f, 0}, 0);
    b2FixtureDef pointerFd;
    pointerFd.shape = &pointerBox;
    pointerFd.isSensor = true;
    world.CreateBody(&pointerDef)->CreateFixture(&pointerFd);

    bool resting = true;
    float torque = 0;
    for (auto _ : state) {
        const float w = wheel->GetAngularVelocity();
        if (!resting && w * w < kStopSpeed) {
            wheel->SetAwake(false);
            resting = true;
        } else if (resting) {
            torque = kKick;
            resting = false;
        }
        if (listener.braking) torque += -kBrake * w;
        listener.braking = false;
        if (torque != 0) wheel->ApplyTorque(torque, true);
        const float spin = std::min(std::abs(w + torque * kStep / kInertia), kTopSpeed);
        const float reach = kPegCircle + kPegRadius;
        const int substeps =
            std::max(1, static_cast<int>(std::ceil(std::max(spin * reach * kStep / (2 * kPegRadius),
                                                            spin * kStep / (0.4f * b2_pi)))));
        for (int i = 0; i < substeps; ++i) {
            world.Step(kStep / static_cast<float>(substeps), 8, 3);
            const float now = wheel->GetAngularVelocity();
            if (std::abs(now) > kTopSpeed) wheel->SetAngularVelocity(std::copysign(kTopSpeed, now));
        }
        world.ClearForces();
        torque = 0;
    }
    state.counters["pegsPerStep"] = benchmark::Counter(static_cast<double>(listener.pegs) /
                                                       static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareBox2DWheelSpin)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
