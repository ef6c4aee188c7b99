#pragma once
// The spin-pack offer on the spin screen: the catalogue item "spins" sets the pack size and
// its price.
#include <string>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class CurrencyManager;
class ItemData;

class BuySpinController : public engine::Component {
public:
    engine::Ref<engine::Image> costIcon;
    engine::Ref<engine::Text> costDisplay;
    engine::Ref<engine::Text> costValText;
    engine::Ref<engine::SceneObject> boughtDisplay;
    engine::Ref<engine::Text> boughtText;
    engine::Ref<engine::Text> boughHeaderText;

    /// Buys one pack when the balance covers its price.
    void BuySpins();
    /// Shows the result dialog with these texts.
    void SetDisplay(const std::string& header, const std::string& content);
    /// Closes the result dialog.
    void HideDisplay();

    void Start() override;

    static void Register(engine::Registry& r);

private:
    ItemData* spinItem = nullptr;  // the catalogue's row, owned by the item manager
    engine::Ref<CurrencyManager> currencyManager;
};

}  // namespace game
