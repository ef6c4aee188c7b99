#pragma once
// Physics components over one Box2D world in the x-y plane (z is carried, not simulated).
//
//   Rigidbody      a body: dynamic, or kinematic (moved by code, never pushed).
//   BoxCollider,   shapes, solid or trigger. A collider belongs to the nearest enabled
//   CircleCollider Rigidbody on its object or an ancestor; without one it is a static
//                  collider that code may still move through its transform.
//
// Body types are chosen so that every contact a game expects fires: a kinematic Rigidbody is
// a Box2D dynamic body without gravity whose collision response is switched off, so it
// touches static colliders, other kinematic bodies and triggers alike (Box2D's own
// kinematic bodies never touch each other or static ones). Two static colliders never touch.
//
// Transforms written by code move their bodies before the next step; simulated bodies write
// their pose back after it. Contacts are recorded during the step and delivered afterwards,
// on the main thread, to the components of both objects (the collider's object and, when
// different, its Rigidbody's object), so a callback may destroy or create objects freely.
// Disabling or destroying a collider ends its contacts silently (no exit callbacks).
#include <cstddef>
#include <glm/glm.hpp>

#include "engine/core/component.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;

class Rigidbody;

/// How AddForce and AddTorque apply their amount.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

/// Discrete: contacts are looked for once per step, so a fast small shape may pass a trigger
/// unseen. Continuous: the world divides its step so that the body's shapes never move further
/// than their own size at a time, and every trigger they pass reports, in the order passed.
enum class CollisionDetection { Discrete, Continuous };

/// What a solid contact reports to OnCollisionEnter/Exit: the other side.
struct Collision {
    Collider* collider = nullptr;    ///< the other collider
    Rigidbody* rigidbody = nullptr;  ///< its body, when it has one
    glm::vec3 relativeVelocity{0.0f};
    SceneObject& GetObject() const;  ///< the other collider's object
};

class Rigidbody : public Component {
public:
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1;
    float drag = 0;             ///< linear damping
    float angularDrag = 0.05f;  ///< angular damping
    bool freezeRotation = false;
    float inertia = 0;             ///< about the centre of mass; 0: from the colliders' shapes
    float maxAngularVelocity = 0;  ///< radians per second; 0: no limit
    CollisionDetection collisionDetection = CollisionDetection::Discrete;

    ~Rigidbody() override;

    /// World units per second (z is always 0).
    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    /// Radians per second about each axis; only z turns.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 velocity);
    /// A force (continuous, for the next step) or an impulse; z is ignored.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    /// A torque about z (continuous for the next step, or an angular impulse).
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    /// Stops the body where it is until a force, a velocity or a contact wakes it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    /// The body's mass as simulated (the `mass` field once the body exists).
    float Mass() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    b2Body* body_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    // Until the body exists (or while no world runs) the state lives here.
    glm::vec2 velocity_{0.0f};
    float angularVelocity_ = 0;
    glm::vec2 force_{0.0f}, impulse_{0.0f};
    float torque_ = 0, angularImpulse_ = 0;
    bool sleepRequested_ = false;
    bool pendingQueued_ = false;  ///< waits in the world's list of bodies to push this step
    std::size_t slot_ = 0;        ///< where the world keeps its record
};

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec2 center{0.0f};  ///< offset in the object's local space
    float friction = 0.4f;
    float bounciness = 0;
    float density = 1;  ///< used for the mass distribution only; the Rigidbody sets the mass

    ~Collider() override;
    /// The Rigidbody this collider moves with, or nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::size_t slot_ = 0;  ///< where the world keeps its entry
};

class BoxCollider : public Collider {
public:
    glm::vec2 size{1.0f, 1.0f};
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
};

}  // namespace engine
