#include "app/autoplay_bot.h"

#include <cmath>

#include "engine/core/camera.h"
#include "game/gameplay/objective_controller.h"
#include "game/gameplay/player_controller.h"

namespace app {
namespace {

constexpr uint64_t kStream = 0xB07B07B07ULL;
constexpr float kReachX = 4.1f;      // the widest a target may lie from the centre
constexpr float kStepX = 0.2f;       // candidate targets are this far apart
constexpr float kGoodWidth = 0.9f;   // how far off a good thing still counts as caught
constexpr float kBadWidth = 1.05f;   // how wide a berth the bad ones get
constexpr float kBadWeight = 3.5f;   // a hit costs more than a catch gains
constexpr float kEffort = 0.04f;     // prefer staying put when nothing is at stake
constexpr float kHorizon = 3.5f;     // seconds ahead that matter
constexpr float kPressAbove = 1.5f;  // the finger rests a little above the player

}  // namespace

AutoplayBot::AutoplayBot(uint64_t seed) : random_(seed ^ kStream) {}

void AutoplayBot::Release(engine::Engine& engine) {
    if (!pressed_) return;
    engine.GetInput().PointerRelease(engine.GetInput().MousePosition());
    pressed_ = false;
}

float AutoplayBot::ChooseTarget(engine::Engine& engine, const game::PlayerController& player) {
    const glm::vec3 at = player.GetTransform().Position();
    float best = at.x;
    float bestValue = -1e9f;
    const auto objectives = engine.FindObjectsOfType<game::ObjectiveController>();
    for (float x = -kReachX; x <= kReachX + 1e-3f; x += kStepX) {
        float value = -kEffort * std::abs(x - at.x);
        for (const game::ObjectiveController* o : objectives) {
            const glm::vec3 p = o->GetTransform().Position();
            const float fall = -o->GetSpeed("y");
            if (fall <= 0 || p.y < at.y - 0.3f) continue;
            const float seconds = (p.y - at.y) / fall;
            if (seconds > kHorizon) continue;
            // Sooner matters more; and what the player cannot reach in time matters less.
            const float urgency = 1.0f / (0.4f + seconds);
            const float dx = x - p.x;
            if (o->IsPositive()) {
                value += urgency * std::exp(-(dx * dx) / (kGoodWidth * kGoodWidth));
            } else {
                value -= kBadWeight * urgency * std::exp(-(dx * dx) / (kBadWidth * kBadWidth));
            }
        }
        if (value > bestValue) {
            bestValue = value;
            best = x;
        }
    }
    return best;
}

void AutoplayBot::BeginFrame(engine::Engine& engine) {
    auto* player = engine.FindObjectOfType<game::PlayerController>();
    const engine::Camera* camera = engine::Camera::Main();
    if (!player || !player->playerActive || !camera) {
        Release(engine);
        return;
    }
    const double now = engine.GetTime().unscaledTime;
    if (now >= nextDecision_) {
        // A human-like reaction time, and a hand that is never quite exact.
        nextDecision_ = now + random_.Range(0.08f, 0.18f);
        target_ = ChooseTarget(engine, *player) + random_.Range(-0.12f, 0.12f);
    }
    const glm::vec3 world{target_, player->GetTransform().Position().y + kPressAbove, 0.0f};
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    engine::Input& input = engine.GetInput();
    if (!pressed_) {
        input.PointerPress({screen.x, screen.y});
        pressed_ = true;
    } else {
        input.PointerMove({screen.x, screen.y});
    }
}

}  // namespace app
