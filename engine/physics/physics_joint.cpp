/*
 * Ties hinge components to Box2D revolute joints. Enabling a hinge only lists it with the world;
 * SyncJoints later builds the joint when its bodies exist, drops it when they change or go, and
 * keeps the motor up to date. A hinge thus stays listed while its Box2D joint comes and goes.
 */
#include "engine/physics/physics_joint.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/internal/physics_world.h"

namespace engine {

void HingeJoint::Register(Registry& r) {
    RegisterComponent<HingeJoint>(r, "HingeJoint")
        .Field("anchor", &HingeJoint::anchor)
        .Field("connectedBody", &HingeJoint::connectedBody)
        .Field("useMotor", &HingeJoint::useMotor)
        .Field("motorSpeed", &HingeJoint::motorSpeed)
        .Field("maxMotorTorque", &HingeJoint::maxMotorTorque);
}

HingeJoint::~HingeJoint() {
    if (world_) world_->Remove(*this);
}

void HingeJoint::OnEnable() {
    if (Engine::HasCurrent())
        if (PhysicsWorld* w = Engine::Current().GetSystem<PhysicsWorld>()) w->Add(*this);
}

void HingeJoint::OnDisable() {
    if (world_) world_->Remove(*this);
}

glm::vec2 HingeJoint::WorldAnchor() const {
    // Anchor A lies on the base, meaning the pin or the connected body, because SyncJoints passes
    // the base first.
    if (joint_) {
        const b2Vec2 a = joint_->GetAnchorA();
        return {a.x, a.y};
    }
    return glm::vec2(GetTransform().TransformPoint(glm::vec3(anchor, 0.0f)));
}

// ---------------------------------------------------------------------------------------
// The world's side: joints are few, so plain scans of the list do.

void PhysicsWorld::Add(HingeJoint& joint) {
    // A second Add is ignored, which keeps each hinge in the list once.
    if (joint.world_) return;
    joint.world_ = this;
    joints_.push_back(&joint);
}

void PhysicsWorld::Remove(HingeJoint& joint) {
    if (joint.world_ != this) return;
    DestroyJoint(joint);
    std::erase(joints_, &joint);
    joint.world_ = nullptr;
}

void PhysicsWorld::DestroyJoint(HingeJoint& joint) {
    // The joint must go before the pin: Box2D frees a body's joints along with it, which would
    // leave joint_ pointing at freed memory.
    if (joint.joint_) world_->DestroyJoint(joint.joint_);
    if (joint.pin_) world_->DestroyBody(joint.pin_);
    joint.joint_ = nullptr;
    joint.pin_ = nullptr;
    joint.body_ = joint.connected_ = nullptr;
}

// Must run before the Box2D body is destroyed. The hinges stay in the list, so SyncJoints can
// build them again when the bodies return.
void PhysicsWorld::DetachJoints(const Rigidbody& rb) {
    // Box2D would free them with the body; drop them first so no handle dangles.
    for (HingeJoint* joint : joints_) {
        if (joint->body_ == &rb || joint->connected_ == &rb) DestroyJoint(*joint);
    }
}

// Only world pins of the hinge's own body follow; a hinge to another body has no pin. The joint's
// anchor is the pin's origin, so moving the pin moves the pivot.
void PhysicsWorld::MovePins(const Rigidbody& rb) {
    for (HingeJoint* joint : joints_) {
        if (joint->body_ != &rb || !joint->pin_) continue;
        const glm::vec2 at(rb.GetTransform().TransformPoint(glm::vec3(joint->anchor, 0.0f)));
        joint->pin_->SetTransform({at.x, at.y}, 0.0f);
    }
}

void PhysicsWorld::SyncJoints() {
    for (HingeJoint* joint : joints_) {
        Rigidbody* rb = joint->GetComponent<Rigidbody>();
        Rigidbody* other = joint->connectedBody.Get();
        // An empty connectedBody is enough for a world pin. Otherwise it must resolve to a
        // different Rigidbody whose body exists in this same world; a body is never hinged to
        // itself.
        const bool ready = rb && rb->world_ == this && rb->body_ &&
                           (!joint->connectedBody ||
                            (other && other != rb && other->world_ == this && other->body_));
        // Swapping either body also drops the joint, and the code below builds the new one in the
        // same pass.
        if (joint->joint_ && (!ready || joint->body_ != rb || joint->connected_ != other))
            DestroyJoint(*joint);
        if (!ready) continue;
        if (!joint->joint_) {
            const glm::vec2 at(
                joint->GetTransform().TransformPoint(glm::vec3(joint->anchor, 0.0f)));
            b2Body* base = other ? other->body_ : nullptr;
            if (!base) {
                b2BodyDef pinDef;
                pinDef.type = b2_staticBody;
                pinDef.position = {at.x, at.y};
                base = joint->pin_ = world_->CreateBody(&pinDef);
            }
            b2RevoluteJointDef def;
            // Initialize works out the local anchors and the zero angle from the present poses, so
            // both bodies must already stand where they belong. With rb second, a positive
            // motorSpeed turns it counter-clockwise against the base.
            def.Initialize(base, rb->body_, {at.x, at.y});
            joint->joint_ = world_->CreateJoint(&def);
            joint->body_ = rb;
            joint->connected_ = other;
        }
        auto* revolute = static_cast<b2RevoluteJoint*>(joint->joint_);
        // Box2D wakes both bodies when a motor setting changes, so values are written only when
        // they differ and a resting pair can sleep.
        if (revolute->IsMotorEnabled() != joint->useMotor) revolute->EnableMotor(joint->useMotor);
        if (revolute->GetMotorSpeed() != joint->motorSpeed)
            revolute->SetMotorSpeed(joint->motorSpeed);
        if (revolute->GetMaxMotorTorque() != joint->maxMotorTorque)
            revolute->SetMaxMotorTorque(joint->maxMotorTorque);
    }
}

}  // namespace engine
