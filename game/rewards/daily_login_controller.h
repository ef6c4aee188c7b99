#pragma once
// The "DailyLogin" popup: the day's TVL amount, read from the server table when it opens, and
// its claim, paid through the TVL manager, which marks the day claimed before it asks. Whether
// the day is due is checked again when the popup opens and when "Claim" is tapped.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/secure_int.h"

namespace game {

class DailyLoginController : public engine::Component {
public:
    static constexpr const char* kScene = "DailyLogin";

    engine::Ref<engine::Text> tvlRewardText;
    engine::Ref<engine::SceneObject> loadingSpinner;
    SecureInt dailyReward = 0;

    void Start() override;
    /// The claim button.
    void ClaimDaily();
    void GetDailyFromServer();
    /// The day's reward may be claimed now: logged in, a day (by server time) since the last
    /// claim, and no daily payment on its way.
    static bool IsDue();

    static void Register(engine::Registry& r);

private:
    bool readingAmount = false;  ///< the server's amount is still on its way
    void SetSpinner(bool shown);
    void ShowReward();
};

}  // namespace game
