/*
 * Turns pointer and axis input into OnTapStart, OnTapUpdate and OnRelease calls on a command
 * component looked up in Start. A press sets `selected`, moves pass only while it is set, and a
 * release clears it. Ground contacts from collisions and triggers keep isGrounded, which gates
 * both the start and the moves. Game manager events switch playerActive, which decides whether
 * Update polls input or just releases, and a respawn event puts the player back at startPos.
 */
#include "game/gameplay/player_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/utilities.h"

namespace game {
namespace {

constexpr const char* kGround = "Ground";
constexpr float kAxisThreshold = 0.5f;

}  // namespace

void PlayerController::Register(engine::Registry& r) {
    // Registered ahead of the component, whose inputMode field is of this enum type.
    engine::RegisterEnum<InputType>(r, "InputType",
                                    {{"Tap", InputType::Tap}, {"Hold", InputType::Hold}});
    engine::RegisterComponent<PlayerController>(r, "PlayerController")
        .Field("inputMode", &PlayerController::inputMode)
        .Field("healthTarget", &PlayerController::healthTarget)
        .Field("lockX", &PlayerController::lockX)
        .Field("lockY", &PlayerController::lockY)
        .Field("lockPosition", &PlayerController::lockPosition)
        .Field("rb", &PlayerController::rb)
        .Method("OnSelect", &PlayerController::OnSelect)
        .Method("Move", &PlayerController::Move)
        .Method("OnRelease", &PlayerController::OnRelease);
}

// Takes the first live component whose dynamic type also implements T; a null target means the
// player's own object. The handle refers to the component, so InputCommand and Damageable cast
// back to the interface on each use.
template <class T>
engine::Ref<engine::Component> PlayerController::RetrieveInterface(
    engine::SceneObject* target) const {
    engine::SceneObject& holder = target ? *target : GetObject();
    for (const auto& c : holder.Components()) {
        if (c->IsAlive() && dynamic_cast<T*>(c.get()))
            return engine::Ref<engine::Component>(c.get());
    }
    engine::Log::Error("No interface {0} found!", ShortTypeName(typeid(T)));
    return {};
}

// A dynamic_cast of null gives null, so an empty handle comes out as "no command", which the
// callers check for.
IInputCommand* PlayerController::InputCommand() const {
    return dynamic_cast<IInputCommand*>(inputCommand_.Get());
}

IDamageable* PlayerController::Damageable() const {
    return dynamic_cast<IDamageable*>(damageable_.Get());
}

void PlayerController::OnEnable() {
    if (GameManager* gm = gameManager.Get())
        Listen(gm->SetPlayerActive, [this](bool active) { TogglePlayerActive(active); });
    Listen(GameManager::OnPlayerRespawn, [this] { MoveBackToStart(); });
}

void PlayerController::Start() {
    inputCommand_ = RetrieveInterface<IInputCommand>(nullptr);
    damageable_ = RetrieveInterface<IDamageable>(healthTarget.Get());
    GetTransform().SetPosition(lockPosition);
    if (IInputCommand* command = InputCommand()) command->SetController(this);
    // In Hold mode the player starts switched off, and Update only releases until
    // TogglePlayerActive(true) is called.
    if (inputMode == InputType::Hold) playerActive = false;
    // A body without gravity need not land first: without this, OnSelect and Move would refuse
    // input until a ground contact came.
    if (engine::Rigidbody* body = rb.Get(); body && !body->useGravity) isGrounded = true;
    // Read after the move to lockPosition, so a respawn returns to the locked place and not to
    // where the scene put the object.
    startPos = GetTransform().Position();
}

void PlayerController::Update() {
    if (!playerActive) {
        // Runs on every inactive frame, not just the first, so it drops a press in progress and
        // the command's OnRelease must tolerate repeated calls.
        OnRelease();
        return;
    }
    PollInput();
}

void PlayerController::PollInput() {
    const engine::Input& input = engine::GetInput();
    // With two or more touches the first one's phase alone decides, and the mouse and axis checks
    // below are skipped.
    if (input.TouchCount() >= 2) {
        switch (input.GetTouch(0).phase) {
            case engine::TouchPhase::Began:
                OnSelect();
                break;
            case engine::TouchPhase::Moved:
                Move();
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                OnRelease();
                break;
            case engine::TouchPhase::Stationary:
                break;
        }
        return;
    }
    if (input.GetMouseButton(0)) {
        OnSelect();
    } else if (input.GetMouseButtonUp(0)) {
        OnRelease();
    }
    const float axis = input.GetAxis("Horizontal");
    // The axis only triggers an update: the target still comes from the pointer, and Move does
    // nothing without a started press. A value of 0.5 is ignored, -0.6 counts.
    if (axis > kAxisThreshold || axis < -kAxisThreshold) Move();
}

// A press made in the air starts on the first held frame after landing, since PollInput keeps
// calling this while the button is down.
void PlayerController::OnSelect() {
    // Held pointers call this every frame: the flag makes the start happen once per press.
    if (selected || !isGrounded) return;
    // Looked up before the flag is set, so a press without a command is not marked as started.
    IInputCommand* command = InputCommand();
    if (!command) return;
    selected = true;
    command->OnTapStart(GetTargetPos());
}

void PlayerController::Move() {
    if (!selected || !isGrounded) return;
    if (IInputCommand* command = InputCommand()) command->OnTapUpdate(GetTargetPos());
}

void PlayerController::OnRelease() {
    if (IInputCommand* command = InputCommand()) command->OnRelease();
    selected = false;
}

glm::vec3 PlayerController::GetTargetPos() const {
    const glm::vec2 world = Utilities::GetScreenToWorld(engine::GetInput().MousePosition());
    glm::vec3 target{world.x, world.y, GetTransform().Position().z};
    const GameManager* gm = gameManager.Get();
    target = Utilities::ClampToScreen(target, !(gm && gm->Use2D()));
    // The locks come after the clamp, so a locked axis takes lockPosition exactly. With only lockY
    // set and lockPosition.y at -3, a clamped target of (1, 2) becomes (1, -3).
    if (lockX) target.x = lockPosition.x;
    if (lockY) target.y = lockPosition.y;
    return target;
}

void PlayerController::TakeDamage(float dmg) {
    if (IDamageable* health = Damageable()) health->TakeDamage(dmg);
}

void PlayerController::TogglePlayerActive(bool active) {
    playerActive = active;
    // Switching off also stops the motion left over from steering; switching on leaves the
    // velocity alone.
    if (engine::Rigidbody* body = rb.Get(); body && !active) body->SetVelocity(glm::vec3(0.0f));
}

// Adds to the scale instead of multiplying it: two calls with 0.1 per axis take a scale of 1 to
// 1.2.
void PlayerController::UpScale(glm::vec3 scaleRate) {
    engine::Transform& t = GetTransform();
    t.SetLocalScale(t.LocalScale() + scaleRate);
}

void PlayerController::MoveBackToStart() {
    GetTransform().SetPosition(startPos);
}

// Solid and trigger contacts share this one flag; objects with another tag leave it as it was.
void PlayerController::SetGroundContact(const engine::SceneObject& other, bool touching) {
    if (other.CompareTag(kGround)) isGrounded = touching;
}

void PlayerController::OnCollisionEnter(const engine::Collision& collision) {
    SetGroundContact(collision.GetObject(), true);
}

void PlayerController::OnCollisionExit(const engine::Collision& collision) {
    SetGroundContact(collision.GetObject(), false);
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
    SetGroundContact(other.GetObject(), true);
}

void PlayerController::OnTriggerExit(engine::Collider& other) {
    SetGroundContact(other.GetObject(), false);
}

}  // namespace game
