#pragma once
// The engine system that owns the Box2D world: syncs moved transforms into bodies, steps at
// the fixed step, writes simulated poses back and delivers the recorded contacts. The rules
// the components rely on are stated in physics.h.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_joint.h"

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
    /// Forces or impulses wait on the body until the next step: only bodies queued here are
    /// visited for them.
    void QueuePending(Rigidbody& body);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(HingeJoint& joint);
    void Remove(HingeJoint& joint);

    struct ContactEvent;

private:
    /// A body's pose after the last sync with its object, and the transform writes that pose
    /// reflects. `rotation` is the world rotation `angle` was read from (a zero quaternion when
    /// unknown), so an unturned object needs no angle worked out again.
    struct SyncedPose {
        glm::vec2 position{0.0f};
        float angle = 0;
        unsigned version = ~0u;
        glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
    };
    /// What the per-step passes read of a Box2D body and its object. The records sit in
    /// contiguous arrays in the order the bodies were made (the order Box2D allocates them
    /// in), so the passes stream through memory rather than chasing components.
    struct PoseRecord {
        b2Body* body = nullptr;
        SceneObject* object = nullptr;
        SyncedPose synced;
    };
    struct BodyRecord {
        Rigidbody* rb = nullptr;  ///< nullptr: removed, swept at the next step
        PoseRecord pose;
    };
    struct ShapeKey {
        glm::vec2 local, scale;
        float angle;
    };
    struct ColliderEntry;
    /// One side of a touching pair. `mirror` is where the other side's half sits in its list,
    /// so either half goes in O(1).
    struct PairLink {
        ColliderEntry* other = nullptr;
        uint32_t mirror = 0;
        bool trigger = false;
        bool pending = false;  ///< waits in pendingRetouch_ for a rebuilt shape
    };
    struct ColliderEntry {
        Collider* collider = nullptr;
        b2Fixture* fixture = nullptr;
        b2Body* ownBody = nullptr;      ///< a static collider's own body
        Rigidbody* attached = nullptr;  ///< the body it belongs to, or nullptr
        ShapeKey key{};                 ///< the shape in its body's frame, as built
        unsigned shapeVersion = ~0u;    ///< ShapeVersion when built or last checked
        size_t staticSlot = 0;          ///< the own body's record in statics_
        size_t attachedSlot = 0;        ///< its place in attachedTo_[attached]
        bool belowBody = false;         ///< on an object below its body's object
        /// Its touching pairs, each held by both sides: a collider's removal visits only its
        /// own pairs, and a contact looks through the shorter list of its two sides.
        std::vector<PairLink> pairs;

        // A level makes and drops these by the hundred, with its objects.
        static void* operator new(std::size_t size) { return BlockPool::Take(size); }
        static void operator delete(void* block, std::size_t size) noexcept {
            BlockPool::Give(block, size);
        }
    };
    struct StaticRecord {
        ColliderEntry* entry = nullptr;  ///< nullptr: removed, swept at the next step
        PoseRecord pose;
    };
    /// Siblings share their parent's world pose: worked out once per pass (nothing writes a
    /// transform during one).
    struct ParentPose {
        const SceneObject* parent = nullptr;
        unsigned version = 0;
        glm::mat3 linear{1.0f};
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    class Listener;

    void SyncStructure();
    /// True when the entry has no fixture yet, belongs to another body now, or its shape
    /// changed.
    bool NeedsRebuild(ColliderEntry& entry, bool recheckOwner);
    ShapeKey KeyOf(const Collider& c, const Rigidbody* rb, glm::vec2 bodyPos,
                   float bodyAngle) const;
    /// Changes whenever a write may have changed the collider's shape in its body's frame.
    static unsigned ShapeVersion(const Collider& c, const Rigidbody* rb);
    void Attach(ColliderEntry& entry);
    /// `bodyGoes`: its body is destroyed next, fixtures and all, so the fixture is left to it.
    void Detach(ColliderEntry& entry, bool bodyGoes = false);
    void CreateBody(Rigidbody& rb);
    void ResetMass(Rigidbody& rb);
    /// Pushes each body's moved transform and its pending forces; the sub-steps needed.
    int PrepareBodies(float step);
    void PushStaticColliders();
    /// Pushes an object's pose into its body when a write since the last sync moved it; true
    /// when the body moved.
    static bool Push(PoseRecord& record, ParentPose& parent);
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
    // Removals leave holes that the next step sweeps in one pass, so removing N bodies or
    // colliders costs O(N) in all; each component knows its slot, so none is searched for.
    std::vector<BodyRecord> bodies_;
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::vector<StaticRecord> statics_;
    std::vector<size_t> pending_;  ///< slots of bodies with forces or a sleep to apply
    using EntryList = std::vector<ColliderEntry*, PoolAllocator<ColliderEntry*>>;
    std::unordered_map<const Rigidbody*, EntryList, std::hash<const Rigidbody*>,
                       std::equal_to<const Rigidbody*>,
                       PoolAllocator<std::pair<const Rigidbody* const, EntryList>>>
        attachedTo_;
    size_t holes_ = 0;
    size_t belowBodyCount_ = 0;  ///< entries whose shape follows the objects between them
    void SweepHoles();
    std::unordered_set<Rigidbody*> massDirty_;
    std::vector<HingeJoint*> joints_;
    std::vector<Rigidbody*> limited_;  ///< bodies with an angular speed limit, this step
    bool structureDirty_ = false;
    unsigned seenScaleWrites_ = ~0u;  ///< TransformScaleWrites() at the last sync
    int suppressEvents_ = 0;          ///< contacts ended by removals are not reported
    // A shape rebuilt by a scale change would end and begin its contacts again: its pairs wait
    // in pendingRetouch_ (value: a trigger pair) for the next step, and only those that no
    // longer touch after it hear an exit, in the order of that map.
    using Pair = std::pair<Collider*, Collider*>;
    std::map<Pair, bool> pendingRetouch_;
    ColliderEntry& EntryOf(const Collider& collider) { return *colliders_[collider.slot_]; }
    /// Records a pair that began touching; true when it had only waited for a rebuilt shape.
    bool BeginPair(Collider& a, Collider& b, bool trigger);
    void EndPair(Collider& a, Collider& b);
    /// The half of the pair held by `a`, or nullptr.
    static PairLink* FindPair(ColliderEntry& a, ColliderEntry& b);
    static void DropHalf(ColliderEntry& entry, uint32_t index);
    static void DropPair(ColliderEntry& entry, uint32_t index);
    void MovePairsToPending(ColliderEntry& entry);
    void ForgetPairs(ColliderEntry& entry);
    void EndUntouchedPairs();
};

}  // namespace engine
