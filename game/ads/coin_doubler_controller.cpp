#include "game/ads/coin_doubler_controller.h"

#include <fmt/format.h>

#include "engine/content/reflect.h"
#include "game/ads/ad_manager.h"
#include "game/cloud/cloud_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/currency_type.h"

namespace game {

void CoinDoublerController::Register(engine::Registry& r) {
    engine::RegisterComponent<CoinDoublerController>(r, "CoinDoublerController")
        .Field("nextMultiText", &CoinDoublerController::nextMultiText)
        .Field("currMultiText", &CoinDoublerController::currMultiText)
        .Field("addMultiButton", &CoinDoublerController::addMultiButton)
        .Method("AddMultiByAd", &CoinDoublerController::AddMultiByAd)
        .Method("SetMultiplierDisplay", &CoinDoublerController::SetMultiplierDisplay);
}

void CoinDoublerController::OnEnable() {
    // Scoped to the enabled span, so nothing is left to undo when the ad manager goes first.
    if (AdManager* ads = adManager.Get())
        Listen(ads->OnAdFinished, [this](ShowResult result) { OnAdFinished(result); });
}

void CoinDoublerController::Start() {
    AdManager* ads = adManager.Get();
    currencyManager.Get();
    // No video to offer (none loaded, the run's cap reached or ads turned off): no offer.
    if (!ads || !ads->IsAdReady(ads->rewardedId, true)) {
        // Start ends here without filling in the texts, as the object is being hidden.
        GetObject().SetActive(false);
        return;
    }
    SetMultiplierDisplay();
}

void CoinDoublerController::SetMultiplierDisplay() {
    CurrencyManager* currency = currencyManager.Get();
    if (!currency) return;
    const int multiplier = currency->CurrencyMultiplier();
    if (engine::Text* next = nextMultiText.Get()) {
        if (!currency->ReachedMaxMult()) {
            next->SetText(fmt::format("x{} {}", multiplier + 1, CurrencyName(CurrencyType::coins)));
        } else {
            next->SetText("Already reached max multiplier");
        }
    }
    if (currency->ReachedMaxMult()) {
        if (engine::Button* button = addMultiButton.Get()) button->interactable = false;
    }
    if (engine::Text* current = currMultiText.Get())
        current->SetText(fmt::format("x{}", multiplier));
}

void CoinDoublerController::AddMultiByAd() {
    AdManager* ads = adManager.Get();
    // No video can play (ads turned off, none loaded, the cap reached): nothing to watch.
    if (!ads || !ads->IsAdReady(ads->rewardedId, true)) return;
    ads->ShowAd(ads->rewardedId, true);
}

void CoinDoublerController::OnAdFinished(ShowResult result) {
    // A skipped or failed video earns nothing and leaves the display as it was.
    if (result != ShowResult::Finished) return;
    if (CloudManager* cloud = CloudManager::Instance()) cloud->LogEvent("boostVideo");
    // AddMultiplier stops at the maximum and raises UpdatedCurrency.
    if (CurrencyManager* currency = currencyManager.Get()) currency->AddMultiplier(1);
    // Redrawn after the multiplier is added, so the texts show the new value and the button goes
    // dead once the maximum is reached.
    SetMultiplierDisplay();
}

}  // namespace game
