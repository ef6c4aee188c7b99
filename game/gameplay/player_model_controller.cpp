#include "game/gameplay/player_model_controller.h"

#include "engine/engine.h"
#include "engine/reflect.h"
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
    const GameManager* gm = GameManager::Instance();
    return gm && gm->Use2D();
}

engine::Ref<engine::SceneObject>& PlayerModelController::AssetInUse() {
    return Using2d() ? sprite : object3D;
}

void PlayerModelController::OnEnable() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    assetToken_ = gm->SetNewPlayerAsset.Subscribe(
        [this](const std::string& id) { SetPlayerAsset(id); }, LifeToken());
    modelToken_ =
        gm->SetPlayerModel.Subscribe([this](bool show) { SetModelActive(show); }, LifeToken());
}

void PlayerModelController::OnDisable() {
    if (GameManager::IsShuttingDown()) return;
    if (GameManager* gm = GameManager::Instance()) {
        gm->SetNewPlayerAsset.Unsubscribe(assetToken_);
        gm->SetPlayerModel.Unsubscribe(modelToken_);
    }
}

void PlayerModelController::Start() {
    ItemManager* items = ItemManager::Instance();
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
    // "empty": the scene's own model stays. Registering a copy of it as "default" needs a
    // template made from a live object, which content cannot express yet; the scene model is
    // kept and the skin left as it is.
    if (items && !variant.empty()) items->SetNewPlayerAsset(variant);
}

bool PlayerModelController::SwapModel(const PlayerAssetData& entry) {
    engine::SceneObject* holder = parent.Get();
    if (!holder || !entry.PrefabReference()) return false;
    engine::Ref<engine::SceneObject>& inUse = AssetInUse();
    if (engine::SceneObject* old = inUse.Get()) engine::Destroy(old);
    engine::SceneObject* model =
        engine::Engine::Current().Instantiate(entry.PrefabReference(), holder);
    if (!model) return false;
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

void PlayerModelController::SetPlayerAsset() {
    if (asset) SwapModel(*asset);
}

void PlayerModelController::SetPlayerAsset(const std::string& id) {
    ItemManager* items = ItemManager::Instance();
    const PlayerAssetDatabase* table = items ? items->AssetDB() : nullptr;
    const PlayerAssetData* entry = table ? table->GetFile(id) : nullptr;
    if (!entry || !SwapModel(*entry)) return;
    items->SetNewPlayerAsset(id);
}

void PlayerModelController::ChangeVariant(const std::string& newId) {
    variant = newId;
    SetPlayerAsset(newId);
}

void PlayerModelController::SetModelActive(bool isActive) {
    modelShown_ = isActive;
    if (engine::SceneObject* model = AssetInUse().Get()) model->SetActive(isActive);
}

}  // namespace game
