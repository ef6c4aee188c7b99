#pragma once
// The player's link to the Tavlo account and the game's TVL bookkeeping: the device-id login,
// the pool balance, reward payments, login tracking, and the saved TVL (won, not yet paid out)
// with its cap and expiry. Screens never talk to the Tavlo service; they call this manager.
//
// Paying TVL: one mechanism for every caller (the claim screen, the wheel, the store, the
// daily reward), and one payment at a time.
//
//   const bool started = tvl->GiveTVLReward(amount + tvl->SavedTVL(),
//       [](game::TVLPaymentResult result, const std::string& text) { ... },
//       {.purpose = game::TVLPurpose::Wheel, .wheelJackpot = amount});
//
//  - The return value says at once whether the payment started. It is false, and the
//    callback is never called, while another payment is in flight, while nobody is logged in
//    or for an amount below 1. A caller shows nothing as paid for a payment that did not start.
//  - Before the request goes out the payment's effect (what its purpose settles: see
//    payment_journal.h) is written into the player record with a "pending" journal entry, and
//    the record is on disk: a kill in flight can neither pay it twice nor lose it. A pending
//    entry found in a record this run did not send is "unconfirmed" (see below).
//  - The callback runs exactly once per started payment, on the main loop, after the entry
//    is settled and saved:
//      Success          "paid": the service paid (the text is its answer); OnRewardDone was
//                       raised just before;
//      FailedNotPaid    "refused": an error body, an HTTP error or a refused connection; the
//                       effect has been undone, exactly once, and "Claim Error" shown;
//      FailedMaybePaid  "unconfirmed": it went out and no readable answer came back (a
//                       time-out, a drop, a 200 that is not a JSON object). The effect stands:
//                       it is never sent again, and the player has been told
//                       "Payment not confirmed: check the Tavlo app".
#include <functional>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "game/economy/currency_type.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/player_save.h"
#include "game/foundations/secure_int.h"
#include "game/rewards/tvl_records.h"
#include "game/rewards/tvl_service.h"
#include "platform/date_time.h"

namespace game {

class SaveManager;

/// How a payment ended, for its caller.
enum class TVLPaymentResult { Success, FailedNotPaid, FailedMaybePaid };

/// What a payment is for, and so what it settles in the player record.
enum class TVLPurpose { Reward, Claim, Wheel, Daily, Piggy };

struct TVLPaymentEffects {
    TVLPurpose purpose = TVLPurpose::Reward;
    int wheelJackpot = 0;  ///< Wheel: the jackpot's part of the amount (the rest is saved TVL)
    int price = 0;         ///< Piggy: the bank's price...
    CurrencyType costType = CurrencyType::coins;  ///< ...and its currency
};

inline constexpr const char* kPaymentNotConfirmed = "Payment not confirmed: check the Tavlo app";

class TVLManager : public BaseManager<TVLManager> {
public:
    using OnRequestCompleted =
        std::function<void(TVLServerResponse status, const std::string& error)>;
    using BalanceReceived = std::function<void(double balance, const std::string& error)>;
    using PaymentCompleted = std::function<void(TVLPaymentResult result, const std::string& text)>;
    using RewardDone = std::function<void()>;

    // Save files.
    static constexpr const char* kLoginDetails = "loginDetails";
    static constexpr const char* kPhoneID = "phoneID";
    static constexpr const char* kSavedLoad = "savedLoad";

    // Settings of the scene object.
    int loginTimeout = 15;      ///< seconds, login and track
    float balanceTimeout = 30;  ///< seconds
    float rewardTimeout = 60;   ///< seconds
    SecureInt savedTVLCap = 3;
    SecureInt dailyLoginReward = 5;
    SecureInt tvlExpirationDays = 3;
    // Public switches.
    bool testNoTVL = false;       ///< the pool counts as empty (debug)
    bool loginRequested = false;  ///< set by a caller before DeviceLogin

    /// The login result; false at logout too.
    engine::Event<TVLManager, bool> OnLogin;
    /// True when a payment starts, false when it has ended (after its callback).
    engine::Event<TVLManager, bool> OnPaying;
    /// Raised after every successful payment.
    static inline engine::Event<TVLManager> OnRewardDone;

    // Properties.
    const std::optional<TVLBalance>& CurrBalance() const { return currBalance; }
    const std::optional<TVLAccountData>& AccountID() const { return accountId; }
    bool LoggedIn() const { return accountId.has_value(); }
    bool SkipCheck() const { return skipCheck; }
    int LoginTimeout() const { return loginTimeout; }
    const SecureInt& SavedTVL() const { return savedTVL; }
    const SecureInt& DailyLoginReward() const { return dailyLoginReward; }
    int TvlCap() const { return tvlCap; }
    platform::DateTime ExpirationDate() const { return expirationDate; }
    bool IsRewarding() const { return isRewarding; }
    /// The payment in flight is for `purpose`.
    bool IsPaying(TVLPurpose purpose) const { return isRewarding && payingFor == purpose; }
    const std::string& DeviceID() const { return deviceID; }
    // The partner account's settings; the key and the secret are never to be logged.
    std::string DomainUrl() const;
    std::string PackageName() const;
    std::string AppID() const;
    std::string ClientSecret() const;
    std::string PartnerKey() const;

    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

    /// Logs in by the device id, if `loginRequested` is set; without a device id it opens the
    /// Tavlo app and finishes when the player returns.
    void DeviceLogin(OnRequestCompleted status = nullptr);
    /// Fire and forget.
    void TrackLogin();
    /// The pool balance: (balance, "") or (0, the error). Run it on this component.
    engine::Routine GetBalanceCR(BalanceReceived balanceReceived);
    void GetTVLBalance(BalanceReceived balanceReceived);
    bool IsBalanceAboveThreshold(double remainingBalance) const;
    void GetTvlThreshold();
    /// See the top of this file.
    bool GiveTVLReward(int amount, PaymentCompleted requestComplete = nullptr,
                       TVLPaymentEffects effects = {});
    /// Adds to the saved TVL (capped), restarts its expiry and saves; a later claim may pay it.
    void AddSavedTVL(int delta);
    /// The wheel's won jackpot leaves the record's won slot, as saved TVL when `keep` (else a
    /// consolation took its place), settled for good, and the record is saved.
    void EndWonJackpot(bool keep);
    /// Zeroes the saved TVL in memory and in the record, marks it claimed when asked, and
    /// saves the record locally and to the cloud.
    void ClearSavedTVL(bool markClaimed);
    /// Drops saved TVL whose expiry has passed.
    void CheckSavedTVL();
    /// The current server time is after the expiry of the saved TVL.
    bool IsTvlExpired() const;
    /// Forgets the account and starts a fresh local player.
    void LogOut();
    /// Takes over the saved TVL and its expiry from the record, and drops expired TVL.
    void LoadSavedData(const game::PlayerSave& playerData) override;
    /// The wheel's daily reset and, with it, the saved TVL's expiry check.
    void LoadTimedData(const game::PlayerSave& playerData) override;
    /// The save manager's current player record.
    game::PlayerSave& PlayerSave();

    /// Whether `id` may key the cloud save: not empty, none of / . $ # [ ] and no control
    /// characters.
    static bool IsSafeAccountId(const std::string& id);

    static void Register(engine::Registry& r);

private:
    friend struct TVLManagerTestAccess;  // tests link an account without the Tavlo app
    SaveManager* Saves();
    void SavePlayer(bool localOnly);
    /// AddSavedTVL without the save.
    void RaiseSavedTVL(int delta);
    TVLService* Service();
    bool DailyWheelResetDue(const game::PlayerSave& playerData) const;
    engine::Routine AuthenticateCR(std::string deviceId, OnRequestCompleted status);
    void LoginSucceeded(const TVLAccountData& account);
    game::TVLPaymentData NewPayment(int amount, const TVLPaymentEffects& effects);
    engine::Routine RewardPlayerCR(std::string userId, std::string paymentId, int amount,
                                   PaymentCompleted done);
    void SettlePayment(const std::string& paymentId, const char* state);
    void TakeEffect(const game::TVLPaymentData& payment, bool undone);
    void MarkUnsentPaymentsUnconfirmed();
    void ShowUnconfirmed();
    void StartFreshPlayer();
    void OpenTVLApp();
    void ShowPopup(const std::string& header, const std::string& text, const char* icon);
    void RescheduleNotifications();

    std::string deviceID;
    SecureInt savedTVL = 0;
    SecureInt tvlCap = 5000;
    std::optional<TVLBalance> currBalance;
    bool skipCheck = false;
    std::optional<TVLAccountData> accountId;
    platform::DateTime expirationDate = platform::DateTime::MinValue();
    bool isRewarding = false;
    TVLPurpose payingFor = TVLPurpose::Reward;
    std::string paymentInFlight;   ///< journal id of the payment this run has out
    bool tellUnconfirmed = false;  ///< a payment cut off by the last run is to be told of
    bool startCheckDone = false;   ///< the start's expiry check has run
    bool loggingIn = false;        ///< a login request is under way
    ManagerRef<SaveManager> saveManager;
};

}  // namespace game
