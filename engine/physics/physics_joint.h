#pragma once
// A hinge: the Rigidbody on this object turns about a pivot (the anchor), pinned to the world
// or to another body, with an optional motor. The body's angularDrag damps the turning.
//
// The joint is built in the first physics step once its body (and the connected one) exist,
// and is gone while it is disabled or either body is out of the world. A world pin follows the
// body when code moves the body's transform (placing a wheel on screen moves its pivot too).
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/physics/physics.h"

class b2Body;
class b2Joint;

namespace engine {

class PhysicsWorld;

class HingeJoint : public Component {
public:
    glm::vec2 anchor{0.0f};        ///< the pivot, in this object's local space
    Ref<Rigidbody> connectedBody;  ///< empty: pinned to the world
    bool useMotor = false;
    float motorSpeed = 0;      ///< radians per second the motor drives towards
    float maxMotorTorque = 0;  ///< the most the motor may apply

    ~HingeJoint() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Whether the joint acts in the world now.
    bool IsBuilt() const { return joint_ != nullptr; }
    /// The pivot in world space, as the joint holds it (the anchor's place until it is built).
    glm::vec2 WorldAnchor() const;

    static void Register(Registry& r);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    b2Body* pin_ = nullptr;  ///< the static body of a world pin
    Rigidbody* body_ = nullptr;
    Rigidbody* connected_ = nullptr;
};

}  // namespace engine
