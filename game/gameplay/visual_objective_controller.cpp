/*
 * Adds variant matching on top of ObjectiveController. At start a switcher draws a random variant
 * from its spawner and may take on that variant's look; on collision it changes the player's
 * model, while a normal objective compares the model's variant with its own. Spawner fills the
 * list of variants through TemplateVariant, which reads them from prefabs.
 */
#include "game/gameplay/visual_objective_controller.h"

#include "engine/content/content_defs.h"
#include "engine/core/random.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/objective_fields.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/player_model_controller.h"
#include "game/gameplay/spawner.h"

namespace game {
namespace {

constexpr const char* kTypeName = "VisualObjectiveController";

PlayerModelController* PlayerModel() {
    return engine::FindObjectOfType<PlayerModelController>();
}

}  // namespace

void VisualObjectiveController::Register(engine::Registry& r) {
    auto b = engine::RegisterComponent<VisualObjectiveController>(r, kTypeName);
    ObjectiveFields(b)
        .Field("variantType", &VisualObjectiveController::variantType)
        .Field("isSwitcher", &VisualObjectiveController::isSwitcher)
        .Field("changeDisplay", &VisualObjectiveController::changeDisplay);
}

// Reads the authored field from the prefab's definition, so no instance has to be created. The
// component is found by kTypeName, the same name Register uses; a variantType that is absent or
// not a string gives an empty result.
std::string VisualObjectiveController::TemplateVariant(const engine::Prefab& prefab) {
    if (!prefab || !prefab.Def()) return "";
    for (const engine::ComponentDef& c : prefab.Def()->components) {
        if (!c.type || c.type->name != kTypeName) continue;
        for (const auto& f : c.fields) {
            if (f.field->name == "variantType" && f.value.is_string())
                return f.value.get<std::string>();
        }
    }
    return "";
}

void VisualObjectiveController::ObjectiveStart() {
    ObjectiveController::ObjectiveStart();
    Spawner* source = spawner.Get();
    if (!isSwitcher || !source || source->Variants().empty()) return;
    const auto& variants = source->Variants();
    variantType = variants[static_cast<size_t>(
        engine::Random::Global().Range(0, static_cast<int>(variants.size())))];
    const ItemManager* items = ItemManager::Instance();
    const PlayerAssetData* entry =
        items && items->AssetDB() ? items->AssetDB()->GetFile(variantType) : nullptr;
    // The drawn variant stays in force here; only the look is left unchanged.
    if (!entry) {
        engine::Log::Error("No asset found with id {0}", variantType);
        return;
    }
    if (changeDisplay) SetDisplay(*entry);
}

void VisualObjectiveController::OnPlayerCollide(engine::SceneObject& player) {
    ObjectiveController::OnPlayerCollide(player);
    PlayerModelController* model = modelController.Get();
    PlayerController* controller = playerController.Get();
    if (!model || !controller) return;
    if (isSwitcher) {
        model->ChangeVariant(variantType);
    } else if (model->Variant() != variantType) {
        // The return keeps the sound below for a switch or a payout.
        HurtPlayer();
        return;
    } else {
        PayOut();
    }
    PlaySound("ding");
}

// A normal objective's answer depends on what the player wears at the time of the call, so it can
// change during the object's life.
bool VisualObjectiveController::Positive() const {
    if (isSwitcher) return true;
    const PlayerModelController* model = PlayerModel();
    return model && model->Variant() == variantType;
}

}  // namespace game
