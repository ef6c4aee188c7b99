#pragma once
// The engine system that owns the Box2D world: syncs moved transforms into bodies, steps at
// the fixed step, writes simulated poses back and delivers the recorded contacts. The rules
// the components rely on are stated in physics.h.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/physics_joint.h"

class b2World;

namespace engine {

class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(glm::vec2 gravity = {0.0f, -9.81f});
    ~PhysicsWorld() override;

    void FixedStep(Engine& engine, float step) override;

    glm::vec2 Gravity() const;
    void SetGravity(glm::vec2 gravity);
    /// Bodies in the Box2D world (for tests and benchmarks).
    int BodyCount() const;
    b2World& World() { return *world_; }

    // Called by the components.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(HingeJoint& joint);
    void Remove(HingeJoint& joint);

    struct ContactEvent;

private:
    struct ShapeKey {
        glm::vec2 local, scale;
        float angle;
    };
    struct ColliderEntry {
        Collider* collider = nullptr;
        b2Fixture* fixture = nullptr;
        b2Body* ownBody = nullptr;      ///< a static collider's own body
        Rigidbody* attached = nullptr;  ///< the body it belongs to, or nullptr
        ShapeKey key{};                 ///< the shape in its body's frame, as built
        unsigned shapeVersion = ~0u;    ///< ShapeVersion when built or last checked
        SyncedPose own;                 ///< the own body's pose after the last sync
        bool belowBody = false;         ///< on an object below its body's object
    };
    class Listener;

    void SyncStructure();
    ShapeKey KeyOf(const Collider& c, const Rigidbody* rb, glm::vec2 bodyPos,
                   float bodyAngle) const;
    /// Changes whenever a write may have changed the collider's shape in its body's frame.
    static unsigned ShapeVersion(const Collider& c, const Rigidbody* rb);
    void Attach(ColliderEntry& entry);
    void Detach(ColliderEntry& entry);
    void CreateBody(Rigidbody& rb);
    void ResetMass(Rigidbody& rb);
    /// Pushes each body's moved transform and its pending forces; the sub-steps needed.
    int PrepareBodies(float step);
    void PushStaticColliders();
    void ApplyPending(Rigidbody& rb);
    void PullTransforms();
    void Dispatch();
    // Joints and sub-steps (physics_joint.cpp, physics_substep.cpp).
    void SyncJoints();
    void DestroyJoint(HingeJoint& joint);
    void DetachJoints(const Rigidbody& rb);
    void MovePins(const Rigidbody& rb);
    int SubstepsFor(const Rigidbody& rb, float step) const;
    static void LimitAngularVelocity(Rigidbody& rb);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    // Removals leave holes (nullptr) that the next step sweeps in one pass, so removing N
    // bodies or colliders costs O(N) in all; the indexes find an entry without a search.
    std::vector<Rigidbody*> bodies_;
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::unordered_map<const Rigidbody*, size_t> bodyIndex_;
    std::unordered_map<const Collider*, size_t> colliderIndex_;
    std::unordered_map<const Rigidbody*, std::vector<ColliderEntry*>> attachedTo_;
    size_t holes_ = 0;
    void SweepHoles();
    std::unordered_set<Rigidbody*> massDirty_;
    std::vector<HingeJoint*> joints_;
    std::vector<Rigidbody*> limited_;  ///< bodies with an angular speed limit, this step
    bool structureDirty_ = false;
    unsigned seenScaleWrites_ = ~0u;  ///< TransformScaleWrites() at the last sync
    int suppressEvents_ = 0;          ///< contacts ended by removals are not reported
    // Pairs touching now (value: a trigger pair). A shape rebuilt by a scale change would end
    // and begin its contacts again: its pairs wait in pendingRetouch_ for the next step, and
    // only those that no longer touch after it hear an exit.
    using Pair = std::pair<Collider*, Collider*>;
    std::map<Pair, bool> touching_;
    std::map<Pair, bool> pendingRetouch_;
    void MovePairsToPending(Collider* collider);
    void ForgetPairs(Collider* collider);
    void EndUntouchedPairs();
};

}  // namespace engine
