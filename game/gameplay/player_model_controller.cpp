#include "game/gameplay/player_model_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/health_controller.h"

namespace game {

void PlayerModelController::Register(engine::Registry& r) {
    engine::RegisterComponent<PlayerModelController>(r, "PlayerModelController")
        .Field("sprite", &PlayerModelController::sprite)
        .Field("object3D", &PlayerModelController::object3D)
        .Field("parent", &PlayerModelController::parent)
        .Field("healthController", &PlayerModelController::healthController)
        .Field("variant", &PlayerModelController::variant);
}

bool PlayerModelController::Using2d() const {
    const GameManager* gm = gameManager.Get();
    return gm && gm->Use2D();
}

// A reference to the handle, so that SwapModel can replace what it points to. Without a game
// manager the 3D model is used.
engine::Ref<engine::SceneObject>& PlayerModelController::AssetInUse() {
    return Using2d() ? sprite : object3D;
}

void PlayerModelController::OnEnable() {
    GameManager* gm = gameManager.Get();
    if (!gm) return;
    Listen(gm->SetNewPlayerAsset, [this](const std::string& id) { SetPlayerAsset(id); });
    Listen(gm->SetPlayerModel, [this](bool show) { SetModelActive(show); });
}

void PlayerModelController::Start() {
    ItemManager* items = itemManager.Get();
    if (items && items->CurrPlayerAsset()) asset = *items->CurrPlayerAsset();
    const bool use2D = Using2d();
    if (engine::SceneObject* s = sprite.Get()) s->SetActive(use2D);
    if (engine::SceneObject* o = object3D.Get()) o->SetActive(!use2D);
    if (HealthController* health = healthController.Get(); health && asset)
        health->SetNewDeathEffect(asset->DeathPrefab());
    if (engine::SceneObject* model = AssetInUse().Get()) {
        defaultRot = model->GetTransform().Rotation();
        defaultScale = model->GetTransform().LocalScale();
    }
    if (!asset || asset->ID() != "empty") {
        SetPlayerAsset();
        return;
    }
    // "empty": the scene's own model stays, and a copy of it as it stands now becomes the
    // "default" look. The copy is a template kept outside every scene, so it outlives this
    // one and stays hidden until something instantiates it.
    if (!items) return;
    if (const engine::SceneObject* model = AssetInUse().Get()) {
        engine::Prefab copy = engine::Engine::Current().MakeTemplate(*model);
        items->SetNewPlayerAsset(PlayerAssetData("default", std::move(copy), use2D));
    }
}

// Returns true only when a new model is in place. A missing parent or prefab is caught before the
// old model is destroyed, so the player keeps its look in that case.
bool PlayerModelController::SwapModel(const PlayerAssetData& entry) {
    engine::SceneObject* holder = parent.Get();
    if (!holder || !entry.PrefabReference()) return false;
    engine::Ref<engine::SceneObject>& inUse = AssetInUse();
    if (engine::SceneObject* old = inUse.Get()) engine::Destroy(old);
    engine::SceneObject* model =
        engine::Engine::Current().Instantiate(entry.PrefabReference(), holder);
    if (!model) return false;
    // inUse refers to the sprite or object3D member, so this updates what AssetInUse returns.
    inUse = model;
    // A hidden player stays hidden: the look reset after a death must not show it before
    // the continue does.
    model->SetActive(modelShown_);
    model->GetTransform().SetRotation(defaultRot);
    model->GetTransform().SetLocalScale(defaultScale);
    if (HealthController* health = healthController.Get())
        health->SetNewDeathEffect(entry.DeathPrefab());
    return true;
}

// Applies the copy of the asset that Start took from the item manager.
void PlayerModelController::SetPlayerAsset() {
    if (asset) SwapModel(*asset);
}

void PlayerModelController::SetPlayerAsset(const std::string& id) {
    ItemManager* items = itemManager.Get();
    const PlayerAssetDatabase* table = items ? items->AssetDB() : nullptr;
    const PlayerAssetData* entry = table ? table->GetFile(id) : nullptr;
    // The look of this level only (a variant, or the reset after a death): the skin the
    // player equipped stays the item manager's, and saved.
    if (entry) SwapModel(*entry);
}

void PlayerModelController::ChangeVariant(const std::string& newId) {
    variant = newId;
    SetPlayerAsset(newId);
}

void PlayerModelController::SetModelActive(bool isActive) {
    // Remembered even when there is no model at the moment, so the next SwapModel can apply it.
    modelShown_ = isActive;
    if (engine::SceneObject* model = AssetInUse().Get()) model->SetActive(isActive);
}

}  // namespace game
