#pragma once
// A label that shows one balance (or a level's earnings) with the currency's icon, and the
// multiplier ("x2") while one is active. It refreshes on UpdatedCurrency while enabled.
//
// The icon image and the balance label are UI components; the display keeps what they show
// (Shown()), and switches the multiplier label's object on and off itself.
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/prefab.h"
#include "game/economy/currency_type.h"

namespace engine {
class Registry;
}

namespace game {

class CurrencyManager;

class CurrencyDisplay : public engine::Component {
public:
    struct View {
        engine::SpriteRef icon;
        std::string currencyText;
        bool multiplierShown = false;
        std::string multiplierText;
    };
    const View& Shown() const { return shown_; }

    void OnEnable() override;
    void Refresh();

    static void Register(engine::Registry& r);

private:
    engine::Ref<engine::SceneObject> multiplierText;
    CurrencyType currencyType = CurrencyType::coins;
    bool showLevelAccumulated = false;
    bool showCurrMultiplier = false;
    engine::Ref<CurrencyManager> currencyManager;
    View shown_;
};

}  // namespace game
