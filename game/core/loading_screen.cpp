/*
 * Shows the progress of the boot load on the loading screen. Enabling the controller subscribes it
 * to the scene controller's progress event and then starts the load, and each fraction reported
 * becomes a percentage text and a bar fill. The spinner turns independently of that progress, and
 * the restart component loads the boot scene as soon as it starts.
 */
#include "game/core/loading_screen.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/scene_controller.h"

namespace game {

void LoadingScreenController::OnEnable() {
    SceneController* scenes = SceneController::Instance();
    if (!scenes) return;
    // Subscribed before the load is started, so the first report already has a listener.
    Listen(scenes->OnProgress, [this](float p) { UpdateText(p); });
    scenes->StartLoadingScreen();
}

void LoadingScreenController::UpdateText(float progress) {
    // Three significant digits: 45, 36, 100 — never a float's noise such as 36.000004.
    if (engine::Text* text = loadingProg.Get())
        text->SetText(fmt::format("Loading: {:.3g}%", progress * 100.0f));
    // Only the fill is held to 0..1: a progress of 1.2 would read 120% beside a full bar.
    if (engine::Image* bar = loadingBar.Get()) bar->fillAmount = std::clamp(progress, 0.0f, 1.0f);
}

void LoadingSpinner::Start() {
    if (engine::Text* text = loadingText.Get()) text->SetText(loadText);
}

void LoadingSpinner::Update() {
    // Scaled by the frame time, so the speed does not depend on the frame rate: at 150 degrees per
    // second, a frame of 0.02 s turns the image by 3 degrees.
    if (engine::Image* image = spinImage.Get())
        image->GetTransform().Rotate({0, 0, 1}, spinSpeed * engine::GetTime().deltaTime);
}

void RestartGame::Start() {
    engine::GetScenes().LoadScene("_PersistentScene");
}

void LoadingScreenController::Register(engine::Registry& r) {
    engine::RegisterComponent<LoadingScreenController>(r, "LoadingScreenController")
        .Field("loadingProg", &LoadingScreenController::loadingProg)
        .Field("loadingBar", &LoadingScreenController::loadingBar);
}

void LoadingSpinner::Register(engine::Registry& r) {
    engine::RegisterComponent<LoadingSpinner>(r, "LoadingSpinner")
        .Field("spinImage", &LoadingSpinner::spinImage)
        .Field("loadingText", &LoadingSpinner::loadingText)
        .Field("spinSpeed", &LoadingSpinner::spinSpeed)
        .Field("loadText", &LoadingSpinner::loadText);
}

void RestartGame::Register(engine::Registry& r) {
    engine::RegisterComponent<RestartGame>(r, "RestartGame");
}

}  // namespace game
