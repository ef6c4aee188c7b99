/*
 * Runs the continue panel from its countdown to either a resumed run or the final result. Start
 * freezes the player, timer and spawner and fills in the score; Update then counts down while
 * isCounting is set. Paying, or finishing a rewarded video, leads to ContinueGame, which closes
 * the scene, while running out of time leads to TimeOut and the offer to double the earnings. Both
 * kinds of video report through the same ad event, so continueAdRequested_, isDoubleEndReward and
 * timedOut decide which handler acts on a result.
 */
#include "game/gameplay/continue_display.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/content/reflect.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_manager.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/score_manager.h"

namespace game {
namespace {

constexpr const char* kClickSound = "test";

// Whole numbers as the screens print them: rounded half away from zero.
std::string Whole(float value, int digits) {
    // The inner braces take the minimum width from digits, padded with zeros: 7 with two digits
    // prints "07", and 120 with one digit prints "120".
    return fmt::format("{:0{}d}", std::lround(value), digits);
}

}  // namespace

void ContinueDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<ContinueDisplay>(r, "ContinueDisplay")
        .Field("gameOverDisplay", &ContinueDisplay::gameOverDisplay)
        .Field("continueDisplay", &ContinueDisplay::continueDisplay)
        .Field("doubledCoinsDisplay", &ContinueDisplay::doubledCoinsDisplay)
        .Field("doubledPremiumDisplay", &ContinueDisplay::doubledPremiumDisplay)
        .Field("continueAdText", &ContinueDisplay::continueAdText)
        .Field("continueCostText", &ContinueDisplay::continueCostText)
        .Field("continueTimerText", &ContinueDisplay::continueTimerText)
        .Field("currScoreText", &ContinueDisplay::currScoreText)
        .Field("bestScoreText", &ContinueDisplay::bestScoreText)
        .Field("headerBestScoreText", &ContinueDisplay::headerBestScoreText)
        .Field("doubledCoinsText", &ContinueDisplay::doubledCoinsText)
        .Field("doubledPremiumText", &ContinueDisplay::doubledPremiumText)
        .Field("multiplierText", &ContinueDisplay::multiplierText)
        .Field("contineuAdBtn", &ContinueDisplay::contineuAdBtn)
        .Field("doubleCoinsBtn", &ContinueDisplay::doubleCoinsBtn)
        .Field("timerImage", &ContinueDisplay::timerImage)
        .Field("continueTime", &ContinueDisplay::continueTime)
        .Field("stars", &ContinueDisplay::stars)
        .Field("newBestDisplay", &ContinueDisplay::newBestDisplay)
        .Method("ContinueWithCost", &ContinueDisplay::ContinueWithCost)
        .Method("ContinueWithAd", &ContinueDisplay::ContinueWithAd)
        .Method("DoubleRewardWithAd", &ContinueDisplay::DoubleRewardWithAd)
        .Method("ContinueGame", &ContinueDisplay::ContinueGame);
}

void ContinueDisplay::OnEnable() {
    if (AdManager* ads = adManager.Get()) {
        // One event serves both offers, so each result goes to both handlers, and each returns at
        // once unless its own request is pending.
        Listen(ads->OnAdFinished, [this](ShowResult result) {
            AdContinueFinish(result);
            DoubleRewardFinish(result);
        });
    }
}

void ContinueDisplay::OnDisable() {
    // Checked before any manager is touched, since at shutdown there is no run to resume.
    if (GameManager::IsShuttingDown()) return;
    // The run resumes with the score it had (or the level that replaces it starts afresh).
    if (GameManager* gm = gameManager.Get()) {
        // Undoes the freeze made in Start, however the panel is closed. The spawner is not
        // restored here; ContinueGame switches it back on.
        gm->TogglePlayerActive(true);
        gm->ToggleTimerStart(true);
    }
}

void ContinueDisplay::Start() {
    currTimer = continueTime;
    if (ItemManager* items = ItemManager::Instance()) retryItem = items->GetItem("retry");
    if (GameManager* gm = gameManager.Get()) {
        gm->TogglePlayerActive(false);
        gm->ToggleTimerStart(false);
        gm->ToggleSpawner(false);
    }
    CurrencyManager* currency = currencyManager.Get();
    if (currency && retryItem)
        engine::SetText(continueCostText,
                        "Continue (" + currency->MakeCostString(*retryItem, true) + ")");
    engine::SetShown(gameOverDisplay, false);
    const ScoreManager* scores = ScoreManager::Instance();
    // Read once, while the run's score still stands: TimeOut resets it later, so the stars and the
    // best score are settled here even if the player goes on to continue.
    const float score = scores ? scores->Score() : 0;
    ShowStars(score);
    ShowBestScore(score);
    AdManager* ads = adManager.Get();
    if (ads && !ads->IsAdReady(ads->rewardedId, true) && continueAdText) {
        engine::SetText(continueAdText, "Ad not available");
        if (engine::Button* button = contineuAdBtn.Get()) button->interactable = false;
    }
}

void ContinueDisplay::ShowStars(float score) {
    LevelManager* levels = levelManager.Get();
    if (!levels) return;
    const std::vector<int>& thresholds = levels->CurrRatingReq().ScoreReqs();
    // Each star has its own threshold: with 100, 200 and 300, a score of 200 shows the first two
    // and hides the third. Stars without a threshold stay as they were.
    for (size_t i = 0; i < thresholds.size() && i < stars.size(); ++i)
        engine::SetShown(stars[i], score >= static_cast<float>(thresholds[i]));
}

void ContinueDisplay::ShowBestScore(float score) {
    float best = SaveManager::HasFile(kHighscoreFile)
                     ? SaveManager::LoadFile<float>(kHighscoreFile, false)
                     : 0.0f;
    // Only a strictly higher score is a record: with 120 saved, 120 shows "Best", while 121 is
    // saved and shows "NEW Best". With no save the best is 0, so a first score of 0 writes
    // nothing.
    const bool newBest = score > best;
    if (newBest) {
        SaveManager::SaveData(score, kHighscoreFile, false);
        best = score;
    }
    engine::SetText(headerBestScoreText, newBest ? "NEW Best" : "Best");
    engine::SetShown(newBestDisplay, newBest);
    engine::SetText(bestScoreText, Whole(best, 1));
    engine::SetText(currScoreText, Whole(score, 1));
}

void ContinueDisplay::Update() {
    // Cleared while a video plays or once the panel has been decided, which holds currTimer where
    // it is.
    if (!isCounting) return;
    currTimer -= engine::GetTime().deltaTime;
    if (currTimer <= 0) {
        TimeOut();
        return;
    }
    engine::SetText(continueTimerText, Whole(currTimer, 2));
    // The fill is the share of time left: 1.5 of 2 seconds gives 0.75. The text beside it is
    // rounded, so it reads "02" at that moment.
    if (engine::Image* image = timerImage.Get()) image->SetFillAmount(currTimer / continueTime);
}

// Ends the chance to continue and turns the panel into the game-over view. Setting timedOut makes
// AdContinueFinish ignore a late result and lets DoubleRewardFinish pay.
void ContinueDisplay::TimeOut() {
    isCounting = false;
    timedOut = true;
    currTimer = 0;
    engine::SetText(continueTimerText, Whole(0, 2));
    if (engine::Image* image = timerImage.Get()) image->SetFillAmount(0);
    engine::SetShown(gameOverDisplay, true);
    engine::SetShown(continueDisplay, false);
    CurrencyManager* currency = currencyManager.Get();
    if (engine::Text* label = multiplierText.Get()) {
        // Must be read before ResetMultiplier below, or the label would show the multiplier after
        // its reset. A multiplier of 1 hides the label.
        const int multiplier = currency ? currency->CurrencyMultiplier() : 1;
        label->GetObject().SetActive(multiplier > 1);
        label->SetText(fmt::format("x{}", multiplier));
    }
    if (ScoreManager* scores = ScoreManager::Instance()) scores->ResetScore();
    if (currency) currency->ResetMultiplier();
    // Doubling nothing is no offer, nor is a video that cannot play: the double is offered
    // only for a run that earned something, while a video can play.
    const bool earned = currency && (currency->GetAccumulated(CurrencyType::coins) > 0 ||
                                     currency->GetAccumulated(CurrencyType::premium) > 0);
    AdManager* ads = adManager.Get();
    const bool playable = ads && ads->IsAdReady(ads->rewardedId, true);
    if (engine::Button* button = doubleCoinsBtn.Get(); button && !(earned && playable))
        button->GetObject().SetActive(false);
}

void ContinueDisplay::ContinueWithCost() {
    CurrencyManager* currency = currencyManager.Get();
    if (!currency || !retryItem) return;
    const CurrencyType type = retryItem->CostType();
    // A balance equal to the price is enough: 50 held against a cost of 50 leaves 0 and passes.
    if (currency->GetCurrency(type) - retryItem->Cost() >= 0) {
        isCounting = false;
        // The price is passed as a negative change, and it is taken before the run resumes.
        // ContinueGame plays the click sound, so this path does not play it itself.
        currency->UpdateCurrency(type, -retryItem->Cost());
        ContinueGame();
        return;
    }
    // Too little currency leaves isCounting set, so the countdown goes on while the message shows.
    AudioManager::ButtonSFX(kClickSound);
    engine::SetText(continueCostText, "Not enough " + std::string(CurrencyName(type)) + "!");
}

void ContinueDisplay::ContinueWithAd() {
    AudioManager::ButtonSFX(kClickSound);
    isCounting = false;
    // Set before ShowAd, so a result that arrives during that call is still recognised as the
    // answer to this request.
    continueAdRequested_ = true;
    if (AdManager* ads = adManager.Get()) ads->ShowAd(ads->rewardedId, true);
    if (CloudManager* cloud = CloudManager::Instance()) cloud->LogEvent("reviveVideo");
}

void ContinueDisplay::AdContinueFinish(ShowResult result) {
    if (!continueAdRequested_) return;
    // Cleared before the result is looked at, so one request is answered once, whether the video
    // was finished or not.
    continueAdRequested_ = false;
    if (timedOut) return;
    if (result == ShowResult::Finished) {
        isCounting = false;
        ContinueGame();
    } else {
        isCounting = true;  // the countdown resumes where it paused
    }
}

// The shared end of the paid and the video route, also bound to a button by itself. It takes no
// payment and checks none, so callers must settle that first.
void ContinueDisplay::ContinueGame() {
    isCounting = false;
    if (LevelManager* levels = levelManager.Get()) levels->ContinueGame();
    if (GameManager* gm = gameManager.Get()) {
        gm->ToggleSpawner(true);
        gm->TogglePlayerModel(true);
    }
    AudioManager::ButtonSFX(kClickSound);
    if (SceneController* scenes = SceneController::Instance()) scenes->CloseSceneAsync("Continue");
    GameManager::RespawnPlayer();
}

void ContinueDisplay::DoubleRewardWithAd() {
    AudioManager::ButtonSFX(kClickSound);
    AdManager* ads = adManager.Get();
    if (!ads || !ads->IsAdReady(ads->rewardedId, true)) return;  // no video can play
    isDoubleEndReward = true;
    ads->ShowAd(ads->rewardedId, true);
}

void ContinueDisplay::DoubleRewardFinish(ShowResult result) {
    // Before the time-out the run can still go on, so its earnings are not final and nothing is
    // paid.
    if (!isDoubleEndReward || !timedOut) return;
    // Whatever the result, this request is answered: a later video must not pay again.
    isDoubleEndReward = false;
    if (result != ShowResult::Finished) return;
    CurrencyManager* currency = currencyManager.Get();
    if (!currency) return;
    // A continue paid in the run can leave the balance below the snapshot: never a charge.
    const int coins = std::max(0, currency->GetAccumulated(CurrencyType::coins));
    const int premium = std::max(0, currency->GetAccumulated(CurrencyType::premium));
    // The labels show the doubled total, but only the single amount is added below, because the
    // run's own earnings are already in the balance: 40 coins earned shows 80 and adds 40. Both
    // amounts are read before either update.
    engine::SetText(doubledCoinsText, std::to_string(2 * coins));
    engine::SetShown(doubledCoinsDisplay, true);
    engine::SetText(doubledPremiumText, std::to_string(2 * premium));
    engine::SetShown(doubledPremiumDisplay, true);
    // Hidden once paid, so the earnings cannot be doubled a second time from this panel.
    if (engine::Button* button = doubleCoinsBtn.Get()) button->GetObject().SetActive(false);
    currency->UpdateCurrency(CurrencyType::coins, coins);
    currency->UpdateCurrency(CurrencyType::premium, premium);
}

}  // namespace game
