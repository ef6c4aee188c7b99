#pragma once
// The player's look: a sprite (2D) or a 3D object under a common parent, rebuilt from a skin
// of the player-asset table when the skin or the visual variant changes, shown and hidden on
// the game manager's request.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "game/economy/player_asset_data.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class HealthController;
class ItemManager;

class PlayerModelController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> sprite;
    engine::Ref<engine::SceneObject> object3D;
    engine::Ref<engine::SceneObject> parent;
    engine::Ref<HealthController> healthController;
    std::string variant;
    glm::quat defaultRot{1, 0, 0, 0};
    glm::vec3 defaultScale{1.0f};
    std::optional<PlayerAssetData> asset;

    static void Register(engine::Registry& r);

    const std::string& Variant() const { return variant; }
    bool Using2d() const;
    /// The model in use: the sprite in the 2D look, else the 3D object.
    engine::Ref<engine::SceneObject>& AssetInUse();

    void SetPlayerAsset();
    /// Rebuilds the model from the table entry `id` for this level, leaving the equipped skin
    /// as it is; an unknown id changes nothing.
    void SetPlayerAsset(const std::string& id);
    void ChangeVariant(const std::string& newId);
    void SetModelActive(bool isActive);

    void OnEnable() override;
    void Start() override;

private:
    bool SwapModel(const PlayerAssetData& entry);

    bool modelShown_ = true;
    mutable ManagerRef<GameManager> gameManager;
    ManagerRef<ItemManager> itemManager;
};

}  // namespace game
