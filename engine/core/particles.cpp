/*
 * Simulates bursts of particles and works out their look from their age. Play restarts the clock
 * and emits a burst; Update then ages, moves and removes particles, and starts the next burst when
 * a looping cycle ends. Emitting and playing are separate states, so a one-shot effect goes on
 * playing until its last particle has gone.
 */
#include "engine/core/particles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "engine/core/drawn_state.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// Does not limit t; the callers clamp it to 0..1 first.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void ParticleSystem::AddDrawnState(DrawnState& state) const {
    state.Add(sprite.name).Add(sortingOrder).Add(particles_.size());
    for (const Particle& p : particles_) state.Add(p.position).Add(p.age);
    state.Add(startSize).Add(endSize).Add(startColor).Add(endColor);
}

void ParticleSystem::Awake() {
    // Each system draws from its own stream, so effects never shift the numbers game code
    // draws; seeded from the object and the frame, so a run replays.
    random_.Seed(std::hash<std::string>{}(GetObject().Path()) ^
                 static_cast<uint64_t>(GetTime().frameCount));
    if (playOnAwake) Play();
}

// Calling this while playing restarts the cycle and adds a burst to the particles still alive.
void ParticleSystem::Play() {
    playing_ = emitting_ = true;
    time_ = 0;
    Burst();
}

void ParticleSystem::Stop() {
    playing_ = emitting_ = false;
    particles_.clear();
}

void ParticleSystem::Burst() {
    // Read once per burst, so particles already out do not follow the object when it moves.
    const glm::vec3 origin = GetTransform().Position();
    for (int i = 0; i < burstCount; ++i) {
        const float angle = random_.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        const float speed = startSpeed * random_.Range(0.5f, 1.0f);
        // With the defaults, speeds fall between 1.5 and 3 and lifetimes between 0.42 and 0.6
        // seconds, so a burst does not move or vanish as one ring.
        particles_.push_back({origin,
                              {std::cos(angle) * speed, std::sin(angle) * speed, 0.0f},
                              0.0f,
                              startLifetime * random_.Range(0.7f, 1.0f)});
    }
}

void ParticleSystem::Update() {
    if (!playing_) return;
    const float dt = GetTime().deltaTime;
    time_ += dt;
    if (emitting_ && time_ >= duration) {
        if (looping) {
            // Subtracting keeps the overshoot: at duration 1 and time 1.02 the next cycle starts
            // at 0.02, so cycles do not drift. One update ends at most one cycle.
            time_ -= duration;
            Burst();
        } else {
            emitting_ = false;
        }
    }
    const glm::vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so this frame's gravity already counts in the move. A
        // burst emitted above is moved by the full frame too.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    // A looping system keeps emitting_ set, so it stays playing even between bursts with no
    // particles.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return Lerp(startSize, endSize, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return {Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t),
            Lerp(startColor.b, endColor.b, t), Lerp(startColor.a, endColor.a, t)};
}

}  // namespace engine
