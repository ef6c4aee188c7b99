#pragma once
// The Tavlo screen: link the game to the Tavlo app (device-id login), see under which account
// the player is logged in, see the saved TVL as "unclaimed Prepaid Rewards" with a live expiry
// countdown, claim it, and log out. All service work is the TVL manager's.
//
// The logout keeps nothing back: it waits for both cloud writes (the record and the
// inventory), and when either failed the player stays logged in with local progress and a
// message popup says why.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class TVLLoginController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> spinner;
    engine::Ref<engine::SceneObject> loggedInPanel;
    engine::Ref<engine::SceneObject> claimButton;
    engine::Ref<engine::SceneObject> launchAppButton;
    engine::Ref<engine::SceneObject> loginButton;
    engine::Ref<engine::SceneObject> signupGroup;
    engine::Ref<engine::SceneObject> permissionPanel;
    engine::Ref<engine::SceneObject> errorText;
    engine::Ref<engine::Text> unclaimedText;
    engine::Ref<engine::Text> expiryDurationText;
    engine::Ref<engine::Text> loginEmailText;
    /// Stands where the unclaimed rewards would, while there are none.
    engine::Ref<engine::SceneObject> noRewardsPanel;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Button actions.
    void DeviceLogin();
    void LogOut();
    void GetUnclaimedTVL();
    void HidePermissionPanel();

    void UpdateLoginDisplay(bool loggedIn);
    void UpdateClaimDisplay();

    /// "71:5:3": whole hours (days included), minutes and seconds, without leading zeros.
    static std::string FormatExpiry(double seconds);

    static void Register(engine::Registry& r);

private:
    engine::Routine ClaimCR();
    engine::Routine LogOutCR();
    void SetClaiming(bool active);
    bool RewardsVisible() const;

    double expiryDuration = 0;  ///< seconds left, as last shown
    bool hasEnded = false;
    // One claim.
    bool isDone = false;
    bool hasTVL = false;
    bool isError = false;
    bool claiming = false;  ///< a claim runs: its button is locked
    // One logout.
    bool isUserSaveDone = false;
    bool isInvSaveDone = false;
};

}  // namespace game
