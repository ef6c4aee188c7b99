#include "game/gameplay/game_over_display.h"

#include <algorithm>

#include "engine/reflect.h"
#include "game/ads/ad_manager.h"
#include "game/core/game_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/level_progress_manager.h"
#include "game/ui/count_up_text.h"
#include "game/ui/currency_flight.h"

namespace game {
namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->SetText(std::move(text));
}

}  // namespace

void GameOverDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<GameOverDisplay>(r, "GameOverDisplay")
        .Field("resultText", &GameOverDisplay::resultText)
        .Field("retryCostText", &GameOverDisplay::retryCostText)
        .Field("nextLevelText", &GameOverDisplay::nextLevelText)
        .Field("retryText", &GameOverDisplay::retryText)
        .Field("winDisplay", &GameOverDisplay::winDisplay)
        .Field("loseDisplay", &GameOverDisplay::loseDisplay)
        .Field("nextLevelBtn", &GameOverDisplay::nextLevelBtn)
        .Field("retryCostIcon", &GameOverDisplay::retryCostIcon)
        .Field("backMains", &GameOverDisplay::backMains)
        .Field("levelSelects", &GameOverDisplay::levelSelects)
        .Field("scoreText", &GameOverDisplay::scoreText)
        .Field("stars", &GameOverDisplay::stars)
        .Field("cheerText", &GameOverDisplay::cheerText)
        .Field("coinsCount", &GameOverDisplay::coinsCount)
        .Field("premiumCount", &GameOverDisplay::premiumCount)
        .Field("coinFlight", &GameOverDisplay::coinFlight)
        .Method("RetryWithCost", &GameOverDisplay::RetryWithCost)
        .Method("RetryWithAd", &GameOverDisplay::RetryWithAd)
        .Method("NextLevel", &GameOverDisplay::NextLevel);
}

void GameOverDisplay::OnEnable() {
    if (AdManager* ads = adManager.Get())
        Listen(ads->OnAdFinished, [this](ShowResult r) { AdRetryFinish(r); });
}

void GameOverDisplay::Start() {
    if (ItemManager* items = ItemManager::Instance()) retryItem = items->GetItem("retry");
    const GameManager* gm = GameManager::Instance();
    const bool won = gm && gm->IsWinResult();
    SetText(resultText, won ? "You Won" : "You Lost");
    engine::Log::Info("Game over: {0}", won ? "You Won" : "You Lost");
    Show(winDisplay, won);
    Show(loseDisplay, !won);
    ShowRun(won);
    if (retryItem) {
        SetText(retryCostText, std::to_string(retryItem->Cost()));
        const CurrencyManager* currency = CurrencyManager::Instance();
        if (engine::Image* icon = retryCostIcon.Get(); icon && currency)
            icon->sprite = currency->GetCurrencyIcon(retryItem->CostType());
    }
    const LevelManager* levels = LevelManager::Instance();
    if (!levels) return;
    Show(nextLevelBtn, !levels->ReachedMaxLevel());
    SetText(nextLevelText, levels->IsEndless() ? "Continue" : "Next Level");
    if (gm && gm->LoadFromGame()) {
        for (const auto& button : backMains) Show(button, false);
    }
    if (levels->IsEndless()) {
        for (const auto& button : levelSelects) Show(button, false);
    }
}

void GameOverDisplay::ShowRun(bool won) {
    const LevelProgressManager* progress = LevelProgressManager::FindInstance();
    const auto* run = progress && progress->LastRun() ? &*progress->LastRun() : nullptr;
    if (run) {
        std::string line = "Score " + std::to_string(static_cast<int>(run->score)) + " / Goal " +
                           std::to_string(static_cast<int>(run->goal));
        if (run->timeBonus > 0) line += "  +" + std::to_string(run->timeBonus) + "s";
        SetText(scoreText, line);
        for (size_t i = 0; i < stars.size(); ++i) Show(stars[i], static_cast<int>(i) < run->stars);
    }
    // Half way to the goal is close; farther off, a hint does more than a pat on the back.
    const bool close = run && run->score * 2 >= run->goal;
    SetText(cheerText, won ? kWonLine : close ? kCloseLine : kFarLine);
    const CurrencyManager* currency = CurrencyManager::Instance();
    if (!currency) return;
    const int coins = std::max(0, currency->GetAccumulated(CurrencyType::coins));
    const int premium = std::max(0, currency->GetAccumulated(CurrencyType::premium));
    if (CountUpText* count = coinsCount.Get()) count->CountTo(coins);
    if (CountUpText* count = premiumCount.Get()) count->CountTo(premium);
    if (CurrencyFlight* flight = coinFlight.Get()) flight->Fly(coins);
}

void GameOverDisplay::RetryWithCost() {
    CurrencyManager* currency = CurrencyManager::Instance();
    LevelManager* levels = LevelManager::Instance();
    if (!currency || !levels || !retryItem) return;
    const CurrencyType type = retryItem->CostType();
    if (!currency->HasEnoughCurrency(type, retryItem->Cost())) {
        SetText(retryText, "Not enough " + std::string(CurrencyName(type)) + "!");
        return;
    }
    currency->UpdateCurrency(type, -retryItem->Cost());
    engine::Log::Info("Retry paid: {0}", currency->MakeCostString(*retryItem, true));
    levels->RetryLevel();
}

void GameOverDisplay::RetryWithAd() {
    AdManager* ads = adManager.Get();
    // No video can play (ads turned off, none loaded, the cap reached): no free retry.
    if (!ads || !ads->IsAdReady(ads->rewardedId, true)) return;
    retryAdRequested_ = true;
    ads->ShowAd(ads->rewardedId, true);
}

void GameOverDisplay::AdRetryFinish(ShowResult result) {
    if (!retryAdRequested_) return;
    retryAdRequested_ = false;
    if (result != ShowResult::Finished) return;
    if (LevelManager* levels = LevelManager::Instance()) levels->RetryLevel();
}

void GameOverDisplay::NextLevel() {
    if (AdManager* ads = adManager.Get()) ads->ShowAd(ads->interstatialId, true);
    if (GameManager* gm = GameManager::Instance()) gm->ShowRatePopup();
    if (LevelManager* levels = LevelManager::Instance()) levels->LoadNextLevel();
}

}  // namespace game
