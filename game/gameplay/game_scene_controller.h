#pragma once
// Prepares a level when its scene starts (camera, start overlay, no-ads offer, player frozen
// and shown, instructions posted, earnings counted from here), keeps the no-ads offer away
// while ads are off, and refreshes the banner ad on a fixed period.
#include <string>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class AdManager;
class CurrencyManager;
class GameManager;

class GameSceneController : public BaseManager<GameSceneController> {
public:
    engine::Ref<engine::Camera> camera3D;
    engine::Ref<engine::SceneObject> startDisplay;
    engine::Ref<engine::SceneObject> noAdButton;
    engine::Ref<engine::SceneObject> doubler;
    std::string instructions = "Get yellow stuff, dont touch the red stuff";
    float adBannerRefresh = 20.0f;
    ManagerRef<GameManager> gameManager;
    float currBannerTimer = 0;
    engine::Ref<engine::SceneObject> slowDisplay;  ///< a tint over the level during slow time
    float slowFactor = 1;
    float slowTimeLeft = 0;

    static void Register(engine::Registry& r);

    engine::Camera* Camera3D() const { return camera3D.Get(); }
    /// The start overlay's button: closes (true) or opens the overlay and frees the player.
    void ToggleDisplays(bool willClose);
    /// The level's objectives move at `factor` of their speed for `duration` seconds; a second
    /// use while one runs takes the new factor and the longer of the two times.
    void SlowFall(float factor, float duration);
    /// What the objectives' speed is multiplied by now (1 outside slow time).
    float FallSpeedFactor() const { return slowTimeLeft > 0 ? slowFactor : 1.0f; }

    void Start() override;
    void Update() override;

private:
    void RefreshSlowDisplay();
    void RefreshNoAdOffer();

    ManagerRef<AdManager> adManager;
    ManagerRef<CurrencyManager> currencyManager;
};

}  // namespace game
