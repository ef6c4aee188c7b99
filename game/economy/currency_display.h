#pragma once
// A label that shows one balance (or a level's earnings) with the currency's icon, and the
// multiplier ("x2") while one is active. It refreshes on UpdatedCurrency while enabled. Each of
// the three view references may be absent; what it would show is then skipped.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/economy/currency_type.h"

namespace game {

class CurrencyManager;

class CurrencyDisplay : public engine::Component {
public:
    void OnEnable() override;
    void Refresh();

    static void Register(engine::Registry& r);

private:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> currencyText;
    engine::Ref<engine::Text> multiplierText;
    CurrencyType currencyType = CurrencyType::coins;
    bool showLevelAccumulated = false;
    bool showCurrMultiplier = false;
    engine::Ref<CurrencyManager> currencyManager;
};

}  // namespace game
