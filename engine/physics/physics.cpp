/*
 * Gives the physics components their behaviour on top of Box2D. Enabling one registers it with the
 * current engine's PhysicsWorld, and disabling or destroying it takes it out. While a Rigidbody
 * has no Box2D body, its own fields hold its state; once it has one, reads come from that body and
 * writes reach both. Forces are only summed here and queued for the world to apply.
 */
#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include "engine/core/engine.h"
#include "engine/internal/physics_world.h"

namespace engine {
namespace {

// Null when no engine is current; components enabled then stay unregistered and keep working on
// their own fields.
PhysicsWorld* CurrentWorld() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<PhysicsWorld>() : nullptr;
}

b2Vec2 ToB2(glm::vec2 v) {
    return {v.x, v.y};
}

}  // namespace

SceneObject& Collision::GetObject() const {
    return collider->GetObject();
}

// ---------------------------------------------------------------------------------------
// Rigidbody

Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = CurrentWorld()) w->Add(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

glm::vec3 Rigidbody::Velocity() const {
    if (!body_) return {velocity_, 0.0f};
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y, 0.0f};
}

void Rigidbody::SetVelocity(glm::vec3 velocity) {
    velocity_ = glm::vec2(velocity);
    if (!body_) return;
    body_->SetLinearVelocity(ToB2(velocity_));
    // A zero velocity does not wake a sleeping body.
    if (velocity_ != glm::vec2(0.0f)) body_->SetAwake(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return {0.0f, 0.0f, body_ ? body_->GetAngularVelocity() : angularVelocity_};
}

void Rigidbody::SetAngularVelocity(glm::vec3 velocity) {
    angularVelocity_ = velocity.z;
    if (!body_) return;
    body_->SetAngularVelocity(angularVelocity_);
    if (angularVelocity_ != 0) body_->SetAwake(true);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    const glm::vec2 f(force);
    // Mass is taken at the time of the call: an Acceleration of 3 on a mass of 2 adds a force of
    // 6. Amounts from several calls add up.
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            force_ += f * Mass();
            break;
        case ForceMode::Impulse:
            impulse_ += f;
            break;
        case ForceMode::VelocityChange:
            impulse_ += f * Mass();
            break;
    }
    // A push overrides an earlier Sleep that was waiting for the body to exist.
    sleepRequested_ = false;
    if (world_) world_->QueuePending(*this);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        torque_ += torque.z;
    else
        angularImpulse_ += torque.z;
    sleepRequested_ = false;
    if (world_) world_->QueuePending(*this);
}

void Rigidbody::Sleep() {
    // Pending pushes are dropped too, or they would set the body moving again when applied.
    force_ = impulse_ = glm::vec2(0.0f);
    torque_ = angularImpulse_ = 0;
    velocity_ = glm::vec2(0.0f);
    angularVelocity_ = 0;
    if (body_)
        body_->SetAwake(false);
    else
        sleepRequested_ = true;
}

void Rigidbody::WakeUp() {
    sleepRequested_ = false;
    if (body_) body_->SetAwake(true);
}

bool Rigidbody::IsSleeping() const {
    return body_ ? !body_->IsAwake() : sleepRequested_;
}

float Rigidbody::Mass() const {
    return body_ ? body_->GetMass() : mass;
}

// ---------------------------------------------------------------------------------------
// Collider

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = CurrentWorld()) w->Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

// The search starts at the collider's own object and climbs through its parents. Bodies that are
// dead or disabled are passed over, so a collider below a disabled body can belong to one higher
// up. It casts every component it meets, so the cost grows with depth.
Rigidbody* Collider::AttachedRigidbody() const {
    for (const SceneObject* o = &GetObject(); o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            if (rb && rb->IsAlive() && rb->IsActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

}  // namespace engine
