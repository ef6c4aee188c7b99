#pragma once
// A particle system: bursts of small sprites flying out from the object, fading and shrinking
// over their lifetime. Simulated in Update (headless runs too), drawn by the renderer.
// A one-shot system stops once its duration has passed and its last particle has died.
#include <glm/glm.hpp>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/core/random.h"

namespace engine {

class ParticleSystem : public Component {
public:
    float duration = 1;  ///< seconds of emission
    bool looping = false;
    bool playOnAwake = true;
    int burstCount = 16;  ///< particles at the start of each cycle
    float startLifetime = 0.6f;
    float startSpeed = 3;     ///< world units per second, in a random direction of the x-y plane
    float startSize = 0.25f;  ///< world units
    float endSize = 0;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float gravityModifier = 0;
    SpriteRef sprite;      ///< empty: round dots
    int sortingOrder = 0;  ///< drawn with the world's sprites by this order (see SpriteRenderer)

    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float lifetime;
    };

    /// Seconds one cycle lasts (what a handler waits before removing a finished effect).
    float Duration() const { return duration; }
    bool IsPlaying() const { return playing_; }
    void Play();
    void Stop();
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Size and colour of a particle at its age.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    void Awake() override;
    void Update() override;
    void AddDrawnState(DrawnState& state) const override;

private:
    void Burst();
    std::vector<Particle> particles_;
    float time_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    Random random_;
};

}  // namespace engine
