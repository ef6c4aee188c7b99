#pragma once
// The coin boost offer: each rewarded video watched raises the currency manager's coin
// multiplier by one step, up to its maximum. It listens to every rewarded video that finishes
// while it is open, whoever started it.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/ads/show_result.h"
#include "game/foundations/base_manager.h"

namespace game {

class AdManager;
class CurrencyManager;

class CoinDoublerController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<engine::Text> nextMultiText;
    engine::Ref<engine::Text> currMultiText;
    engine::Ref<engine::Button> addMultiButton;

    /// Bound to the offer's button: a rewarded video, whatever the cooldown.
    void AddMultiByAd();
    void OnAdFinished(ShowResult result);
    void SetMultiplierDisplay();

    void OnEnable() override;
    void Start() override;

private:
    ManagerRef<CurrencyManager> currencyManager;
    ManagerRef<AdManager> adManager;
};

}  // namespace game
