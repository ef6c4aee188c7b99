#pragma once
// Cycles a level's scenery through its scene variants on a fixed period: turns the sky,
// rotates the sceneries, may change the player's look, and switches the variants' own
// spawners on and off.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/sprite.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class LevelManager;
class Spawner;

struct SceneVariant {
    std::string id;
    engine::Ref<Spawner> spawner;
    glm::vec2 skyMatOffset{0.0f};
    std::string playerId;
    engine::Ref<engine::SceneObject> scene;
    glm::vec3 moveRot{0.0f};

    const std::string& ID() const { return id; }
    /// The scenery's Euler angles now plus the turn of one switch.
    glm::vec3 RotAdjust() const;
};

class GameSceneChanger : public engine::Component {
public:
    std::vector<SceneVariant> sceneVariants;
    float sceneDuration = 30.0f;
    engine::Ref<engine::SpriteRenderer> skyDome;
    int currIndex = 0;
    float currSceneTimer = 0;
    bool isCounting = false;
    bool startedLevel = false;

    static void Register(engine::Registry& r);

    /// The id of the variant shown now ("" without variants).
    std::string CurrSceneVariant() const;
    void StartGame();
    void SetCountState(bool willCount);
    void SwitchSceneVariant();

    void OnEnable() override;
    void Update() override;

private:
    ManagerRef<GameManager> gameManager;
    ManagerRef<LevelManager> levelManager;
};

}  // namespace game
