#pragma once
// The result of a level: won or lost, the score against the goal, the stars and the coins
// and gems the run earned (counting up, the coins flying to the currency bar), a retry paid
// in currency or by a rewarded ad, and the next level.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/ads/show_result.h"
#include "game/foundations/base_manager.h"

namespace game {

class AdManager;
class CountUpText;
class CurrencyFlight;
class ItemData;

class GameOverDisplay : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<engine::Text> resultText;
    engine::Ref<engine::Text> retryCostText;
    engine::Ref<engine::Text> nextLevelText;
    engine::Ref<engine::Text> retryText;
    engine::Ref<engine::SceneObject> winDisplay;
    engine::Ref<engine::SceneObject> loseDisplay;
    engine::Ref<engine::SceneObject> nextLevelBtn;
    engine::Ref<engine::Image> retryCostIcon;
    /// Buttons back to the main menu, and to the level select.
    std::vector<engine::Ref<engine::SceneObject>> backMains;
    std::vector<engine::Ref<engine::SceneObject>> levelSelects;
    /// The run: "Score 24 / Goal 20", one star object per threshold reached, the line under the
    /// result, the earnings counting up, and the coins' flight to the currency bar.
    engine::Ref<engine::Text> scoreText;
    std::vector<engine::Ref<engine::SceneObject>> stars;
    engine::Ref<engine::Text> cheerText;
    engine::Ref<CountUpText> coinsCount;
    engine::Ref<CountUpText> premiumCount;
    engine::Ref<CurrencyFlight> coinFlight;
    ManagerRef<AdManager> adManager;
    ItemData* retryItem = nullptr;

    // Bound to the screen's buttons.
    void RetryWithCost();
    void RetryWithAd();
    void NextLevel();

    /// A rewarded video ended: the retry happens when it was this screen's and it finished.
    void AdRetryFinish(ShowResult result);

    void OnEnable() override;
    void Start() override;

    static constexpr const char* kWonLine = "Level cleared!";
    static constexpr const char* kCloseLine = "So close! Try again?";
    static constexpr const char* kFarLine = "Catch the yellow, dodge the red!";

private:
    void ShowRun(bool won);

    bool retryAdRequested_ = false;  // a retry answers only the ad it asked for
};

}  // namespace game
