#pragma once
// The TVL jackpot dialog: the amount won, a login for players without a Tavlo account, and the
// claim that pays the amount (with any saved TVL) through the TVL manager.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/wheel_reward_data.h"

namespace game {

class SpinTVLController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> tvlDisplay;
    engine::Ref<engine::SceneObject> loggedInDisplay;
    engine::Ref<engine::SceneObject> loggedOutDisplay;
    engine::Ref<engine::SceneObject> loggedInPopup;
    engine::Ref<engine::SceneObject> tvlSentPopup;
    engine::Ref<engine::Text> tvlAmount;

    int AmountToGive() const { return amountToGive; }

    /// An amount for the jackpot row: uniform in [minVal, maxVal], truncated.
    static int DrawAmount(const WheelServerData& jackpot);
    /// Shows the jackpot won (its amount drawn from the row, and kept in the player record as
    /// won until it is claimed or kept).
    void Initialize(const WheelServerData& rewardToGive, int amount);
    /// Starts the device login (logged-out state).
    void Login();
    void OnLogin(bool success);
    /// Pays the amount plus the saved TVL (logged-in state).
    void ClaimTVL();
    /// Keeps the amount as saved TVL for a later claim.
    void SaveTVL();
    PlayerSave* GetPlayerSave();

    // Button handlers of the dialog's own parts.
    /// Keeps the amount as saved TVL and closes the dialog (a player who cannot log in now).
    void KeepForLater();
    void HideLoggedInPopup();
    /// Hides the dialog and its popups.
    void Close();

    void OnEnable() override;
    /// A jackpot neither claimed nor kept when the screen goes is kept for later.
    void OnDisable() override;

    /// The loading spinner, shared with the TVL manager's own requests: shown once.

    static void Register(engine::Registry& r);

private:
    ManagerRef<TVLManager> tvlManager;
    WheelServerData jackpot;
    int amountToGive = 0;
    bool sceneLogin = false;
    bool settled = true;  ///< the amount has been claimed or kept: a second claim pays nothing
};

}  // namespace game
