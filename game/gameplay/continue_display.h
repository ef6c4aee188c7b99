#pragma once
// The endless run's second chance: a short countdown in which the player continues the same
// run by paying the retry item's price or by watching a rewarded ad. When it runs out, the
// panel turns into the run's game-over panel: score, rating stars, the best score, and an ad
// that pays the run's earnings once more.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/ads/show_result.h"
#include "game/foundations/base_manager.h"

namespace game {

class AdManager;
class CurrencyManager;
class GameManager;
class ItemData;
class LevelManager;

class ContinueDisplay : public engine::Component {
public:
    static void Register(engine::Registry& r);
    /// The save holding the best endless score, a float.
    static constexpr const char* kHighscoreFile = "highscore";

    engine::Ref<engine::SceneObject> gameOverDisplay;
    engine::Ref<engine::SceneObject> continueDisplay;
    engine::Ref<engine::SceneObject> doubledCoinsDisplay;
    engine::Ref<engine::SceneObject> doubledPremiumDisplay;
    engine::Ref<engine::Text> continueAdText;
    engine::Ref<engine::Text> continueCostText;
    engine::Ref<engine::Text> continueTimerText;
    engine::Ref<engine::Text> currScoreText;
    engine::Ref<engine::Text> bestScoreText;
    engine::Ref<engine::Text> headerBestScoreText;
    engine::Ref<engine::Text> doubledCoinsText;
    engine::Ref<engine::Text> doubledPremiumText;
    engine::Ref<engine::Text> multiplierText;
    engine::Ref<engine::Button> contineuAdBtn;
    engine::Ref<engine::Button> doubleCoinsBtn;
    engine::Ref<engine::Image> timerImage;
    float continueTime = 2.0f;
    std::vector<engine::Ref<engine::SceneObject>> stars;
    /// Shown only on a new best score: the moment the player should not miss.
    engine::Ref<engine::SceneObject> newBestDisplay;
    ManagerRef<LevelManager> levelManager;
    ManagerRef<AdManager> adManager;
    ManagerRef<CurrencyManager> currencyManager;
    ManagerRef<GameManager> gameManager;
    ItemData* retryItem = nullptr;
    bool isCounting = true;
    bool timedOut = false;
    bool isDoubleEndReward = false;
    float currTimer = 0;

    // Bound to the screen's buttons.
    void ContinueWithCost();
    void ContinueWithAd();
    void DoubleRewardWithAd();
    void ContinueGame();

    // Ad results, heard while enabled.
    void AdContinueFinish(ShowResult result);
    void DoubleRewardFinish(ShowResult result);

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void ShowStars(float score);
    void ShowBestScore(float score);
    void TimeOut();

    bool continueAdRequested_ = false;  // a continue answers only the ad it asked for
};

}  // namespace game
