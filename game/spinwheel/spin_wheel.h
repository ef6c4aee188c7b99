#pragma once
// The prize wheel: a body on a hinge, kicked by a random torque and braked by a random factor
// each time one of its pegs passes the pointer. It comes to rest wherever the physics leaves
// it; the pointer (WheelLock) names the slice. The result is never drawn by a number.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/physics/physics.h"

namespace game {

class SpinController;
class SpinWheelManager;
class SpinWheelSlice;

class SpinWheel : public engine::Component {
public:
    /// Raised when a spun wheel comes to rest; shared by all wheels.
    static inline engine::Event<SpinWheel> OnWheelStop;

    glm::vec2 spinForce{3000000.0f, 6000000.0f};  ///< range of the kick torque
    glm::vec2 brakeForce{0.5f, 0.9f};             ///< range of the brake factor per peg
    glm::vec2 stopSpeed{0.4f, 1.5f};  ///< range of the stop threshold on the squared speed
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<SpinController> spinController;
    std::vector<engine::Ref<SpinWheelSlice>> wheelSlices;

    bool HasSpun() const { return hasSpun; }
    float CurrStopSpeed() const { return currStopSpeed; }

    /// Kicks the wheel; ignored while it is still turning from the last kick.
    void SpinTheWheel();

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Register(engine::Registry& r);

private:
    void PlaceOnScreen();
    void InitializeSlices();
    /// Puts the wheel to sleep once it is slower than its stop threshold.
    void CheckStop();
    float SquaredSpeed() const;

    float currStopSpeed = 0;
    bool hasSpun = false;
    bool passedStopSpeed = false;  ///< the kicked wheel has been faster than the threshold
    glm::vec3 targetPos{0.0f};
    engine::Ref<SpinWheelManager> spinManager;
};

}  // namespace game
