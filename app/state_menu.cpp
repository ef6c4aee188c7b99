#include "app/state_menu.h"

#include "game/core/game_manager.h"
#include "game/economy/currency_type.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/player_model_controller.h"
#include "game/ui/main_menu_controller.h"

namespace app {
namespace {

// Tests activity in the hierarchy, not just the object's own flag, so a badge under an inactive
// parent counts as hidden. An empty reference gives false.
bool Shown(const engine::Ref<engine::SceneObject>& ref) {
    const engine::SceneObject* object = ref.Get();
    return object && object->ActiveInHierarchy();
}

}  // namespace

void DescribeMenu(engine::Engine& engine, platform::Json& state) {
    const auto* menu = engine.FindObjectOfType<game::MainMenuController>();
    state["badges"] = {{"wheel", menu && Shown(menu->wheelNotif)},
                       {"store", menu && Shown(menu->storeNotif)},
                       {"loggedOff", menu && Shown(menu->loggedOffNotif)}};
    const auto* gm = engine.FindObjectOfType<game::GameManager>();
    state["menuServerDataRead"] = gm && gm->RetrievedServerData();
    platform::Json catalogue = platform::Json::array();
    if (const auto* items = engine.FindObjectOfType<game::ItemManager>()) {
        for (const game::ItemData* item : items->ItemDB()) {
            catalogue.push_back({{"id", item->ID()},
                                 {"cost", item->Cost()},
                                 {"costType", std::string(game::CurrencyName(item->CostType()))},
                                 {"quantity", items->PackQuantity(item->ID())}});
        }
    }
    state["catalogue"] = std::move(catalogue);
    // The model the level's player wears: what a purchase in the store changes.
    auto* model = engine.FindObjectOfType<game::PlayerModelController>();
    const engine::SceneObject* worn = model ? model->AssetInUse().Get() : nullptr;
    state["wornModel"] = worn ? platform::Json(worn->Name()) : platform::Json();
}

}  // namespace app
