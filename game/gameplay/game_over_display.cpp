/*
 * Shows the result of a finished level and offers a retry or the next level. Start takes the
 * result from the game manager, ShowRun fills in the score, stars and earnings, and the rest of
 * Start hides the buttons that do not fit the level. A retry is either paid for directly or earned
 * by a rewarded video, whose result comes back through the ad event to AdRetryFinish. Both routes
 * end in the level manager's RetryLevel.
 */
#include "game/gameplay/game_over_display.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_manager.h"
#include "game/core/game_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/foundations/count_up_text.h"
#include "game/foundations/currency_flight.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/level_progress_manager.h"

namespace game {
namespace {}  // namespace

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
    // Without a game manager the result counts as lost.
    const bool won = gm && gm->IsWinResult();
    engine::SetText(resultText, won ? "You Won" : "You Lost");
    engine::Log::Info("Game over: {0}", won ? "You Won" : "You Lost");
    engine::SetShown(winDisplay, won);
    engine::SetShown(loseDisplay, !won);
    ShowRun(won);
    if (retryItem) {
        engine::SetText(retryCostText, std::to_string(retryItem->Cost()));
        const CurrencyManager* currency = CurrencyManager::Instance();
        if (engine::Image* icon = retryCostIcon.Get(); icon && currency)
            icon->sprite = currency->GetCurrencyIcon(retryItem->CostType());
    }
    const LevelManager* levels = LevelManager::Instance();
    // The buttons below depend on the level manager; without it they stay as the scene set them.
    // The result and the earnings are already shown by then.
    if (!levels) return;
    engine::SetShown(nextLevelBtn, !levels->ReachedMaxLevel());
    engine::SetText(nextLevelText, levels->IsEndless() ? "Continue" : "Next Level");
    if (gm && gm->LoadFromGame()) {
        for (const auto& button : backMains) engine::SetShown(button, false);
    }
    if (levels->IsEndless()) {
        for (const auto& button : levelSelects) engine::SetShown(button, false);
    }
}

void GameOverDisplay::ShowRun(bool won) {
    const LevelProgressManager* progress = LevelProgressManager::FindInstance();
    // Points at the result held by the progress manager rather than a copy, and is null when no
    // run was recorded. It is used only within this call.
    const auto* run = progress && progress->LastRun() ? &*progress->LastRun() : nullptr;
    if (run) {
        // The casts drop the fraction: a score of 149.9 against a goal of 100 with a bonus of 5
        // reads "Score 149 / Goal 100  +5s".
        std::string line = "Score " + std::to_string(static_cast<int>(run->score)) + " / Goal " +
                           std::to_string(static_cast<int>(run->goal));
        if (run->timeBonus > 0) line += "  +" + std::to_string(run->timeBonus) + "s";
        engine::SetText(scoreText, line);
        // The star count fills from the left: 2 stars shows indexes 0 and 1 and hides the rest.
        for (size_t i = 0; i < stars.size(); ++i)
            engine::SetShown(stars[i], static_cast<int>(i) < run->stars);
    }
    // Half way to the goal is close; farther off, a hint does more than a pat on the back.
    const bool close = run && run->score * 2 >= run->goal;
    // A win comes first, whatever the score. For a loss with a goal of 120, a score of 60 gives
    // the close line and 59 the far one; with no recorded run it is the far one.
    engine::SetText(cheerText, won ? kWonLine : close ? kCloseLine : kFarLine);
    const CurrencyManager* currency = CurrencyManager::Instance();
    if (!currency) return;
    // Spending during the run can make the accumulated amount negative; the count-up and the
    // flight then get 0.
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
    // Refusing here leaves the balance and the level untouched, and the player can still choose
    // another button.
    if (!currency->HasEnoughCurrency(type, retryItem->Cost())) {
        engine::SetText(retryText, "Not enough " + std::string(CurrencyName(type)) + "!");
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
    // Set only once a video is known to be ready, and before ShowAd, so a result that comes back
    // during the call still counts.
    retryAdRequested_ = true;
    ads->ShowAd(ads->rewardedId, true);
}

void GameOverDisplay::AdRetryFinish(ShowResult result) {
    // The event also reports ads this screen did not request for a retry, such as the one
    // NextLevel shows; those must not restart the level.
    if (!retryAdRequested_) return;
    retryAdRequested_ = false;
    // A video that was not finished earns no retry, and the flag is already cleared, so the player
    // has to ask again.
    if (result != ShowResult::Finished) return;
    if (LevelManager* levels = LevelManager::Instance()) levels->RetryLevel();
}

// Does not wait for the ad's result: the rate popup and the load of the next level are requested
// straight after it, whether or not an ad was shown.
void GameOverDisplay::NextLevel() {
    if (AdManager* ads = adManager.Get()) ads->ShowAd(ads->interstatialId, true);
    if (GameManager* gm = GameManager::Instance()) gm->ShowRatePopup();
    if (LevelManager* levels = LevelManager::Instance()) levels->LoadNextLevel();
}

}  // namespace game
