/*
 * Turns a kick into a physical spin and reports when the wheel has come to rest. SpinTheWheel
 * applies the torque and has the controller lock its buttons; each trigger contact then brakes the
 * wheel. FixedUpdate and the contacts both lead to CheckStop, which puts the body to sleep and
 * raises OnWheelStop for a kicked wheel. hasSpun spans the time from kick to stop and blocks a
 * second kick.
 */
#include "game/spinwheel/spin_wheel.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/camera.h"
#include "engine/core/random.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/audio_manager.h"
#include "game/spinwheel/spin_controller.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "game/spinwheel/spin_wheel_slice.h"

namespace game {

void SpinWheel::Register(engine::Registry& r) {
    engine::RegisterComponent<SpinWheel>(r, "SpinWheel")
        .Field("spinForce", &SpinWheel::spinForce)
        .Field("brakeForce", &SpinWheel::brakeForce)
        .Field("stopSpeed", &SpinWheel::stopSpeed)
        .Field("rb", &SpinWheel::rb)
        .Field("spinController", &SpinWheel::spinController)
        .Field("wheelSlices", &SpinWheel::wheelSlices)
        .Method("SpinTheWheel", &SpinWheel::SpinTheWheel);
}

void SpinWheel::Start() {
    spinManager = SpinWheelManager::Instance();
    // Drawn once, so all spins of this wheel share one threshold. It is compared with the squared
    // speed: a threshold of 0.64 means an angular speed of 0.8.
    currStopSpeed = engine::Random::Global().Range(stopSpeed.x, stopSpeed.y);
    PlaceOnScreen();
    InitializeSlices();
}

void SpinWheel::PlaceOnScreen() {
    // Centred under the camera: the screen's left edge (what (0, 0) maps to under an
    // orthographic camera) would leave half the wheel off screen.
    engine::SceneObject* parent = GetObject().Parent();
    const engine::Camera* camera = engine::Camera::Main();
    if (!parent || !camera) return;
    const glm::vec3 current = parent->GetTransform().Position();
    // Only x follows the camera; the parent keeps its height and depth.
    targetPos = {camera->GetTransform().Position().x, current.y, current.z};
    parent->GetTransform().SetPosition(targetPos);
}

void SpinWheel::InitializeSlices() {
    SpinWheelManager* manager = spinManager.Get();
    if (!manager) return;
    const std::vector<WheelRewardData>& rewards = manager->WheelRewards();
    if (rewards.size() < wheelSlices.size())
        engine::Log::Error("SpinWheel: {0} rewards for {1} slices; the rest pay nothing",
                           rewards.size(), wheelSlices.size());
    // Slices and rewards pair up by index. With 8 slices and 6 rewards the last two slices are not
    // initialized; an empty slice reference still uses up its reward.
    const size_t count = std::min(rewards.size(), wheelSlices.size());
    for (size_t i = 0; i < count; ++i) {
        if (SpinWheelSlice* slice = wheelSlices[i].Get()) slice->Initialize(rewards[i]);
    }
}

void SpinWheel::SpinTheWheel() {
    engine::Rigidbody* body = rb.Get();
    if (hasSpun || !body) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudio("test");
    body->AddTorque({0.0f, 0.0f, engine::Random::Global().Range(spinForce.x, spinForce.y)});
    if (SpinController* controller = spinController.Get()) controller->ShowSpinning();
    if (CloudManager* cloud = CloudManager::Instance()) cloud->LogEvent("spinWheel");
    hasSpun = true;
    passedStopSpeed = false;
}

float SpinWheel::SquaredSpeed() const {
    const engine::Rigidbody* body = rb.Get();
    // A missing body reads as standing still.
    if (!body) return 0;
    const glm::vec3 w = body->AngularVelocity();
    return glm::dot(w, w);
}

void SpinWheel::FixedUpdate() {
    // A wheel may come to rest between two pegs: once it has been fast, test every step too.
    if (!hasSpun) return;
    // Just after the kick the wheel may still be slower than the threshold. Testing for a stop
    // before it has sped up would end the spin at its start.
    if (!passedStopSpeed) {
        passedStopSpeed = SquaredSpeed() >= currStopSpeed;
        return;
    }
    CheckStop();
}

void SpinWheel::OnTriggerEnter(engine::Collider&) {
    engine::Rigidbody* body = rb.Get();
    if (!body) return;
    const float k = engine::Random::Global().Range(brakeForce.x, brakeForce.y);
    // The brake works against the turning direction and grows with the speed: at 10 about z and a
    // factor of 0.7 the torque is -7.
    body->AddTorque(body->AngularVelocity() * -k);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudio("spinHit");
    CheckStop();
}

void SpinWheel::CheckStop() {
    if (SquaredSpeed() >= currStopSpeed) return;
    if (engine::Rigidbody* body = rb.Get()) body->Sleep();
    const bool spun = hasSpun;
    // Cleared before the event, so a listener may kick the wheel again at once. The copy keeps a
    // wheel that nobody kicked, but that touched a peg, from reporting a result.
    hasSpun = false;
    if (spun) OnWheelStop.Raise();
}

}  // namespace game
