#include "game/rewards/tvl_manager.h"

#include <cmath>
#include <memory>

#include "engine/content/reflect.h"
#include "game/cloud/cloud_manager.h"
#include "game/cloud/notif_manager.h"
#include "game/core/game_manager.h"
#include "game/core/open_external_app.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/foundations/reference_clock.h"
#include "game/foundations/secure_int_content.h"
#include "game/rewards/device/tvl_login.h"
#include "game/rewards/payment_journal.h"
#include "platform/android.h"

namespace game {
namespace {

constexpr const char* kMessagePopup = "MessagePopup";

// Sends one request through the service (`send(service, reply)`) and returns its answer to
// await. Without a service the answer is at once a failure to reach it.
template <class Answer, class Send>
engine::Pending<Answer> Ask(TVLService* service, Send send) {
    engine::Pending<Answer> answer;
    if (service) {
        send(*service, answer.Resolver());
    } else {
        Answer unreachable;
        unreachable.error = "the Tavlo service is not set up";
        answer.Resolver()(std::move(unreachable));
    }
    return answer;
}

// Collaborators that only show things: the manager does its work without them (tests,
// tools), silently.
template <class T>
T* Optional() {
    return T::FindInstance();
}

// The device reader reaches the phone through the platform layer.
void ConnectDeviceReader() {
    TVLHelper::Android::Connect(
        [](const std::string& permission) { return platform::Android::HasPermission(permission); },
        [] { return platform::Android::ExternalStorageRoot().string(); });
}

}  // namespace

void TVLManager::Register(engine::Registry& r) {
    SaveManager::AddRecordOwner<TVLManager>(40);
    engine::RegisterComponent<TVLManager>(r, "TVLManager")
        .Field("loginTimeout", &TVLManager::loginTimeout)
        .Field("balanceTimeout", &TVLManager::balanceTimeout)
        .Field("rewardTimeout", &TVLManager::rewardTimeout)
        .Field("savedTVLCap", &TVLManager::savedTVLCap)
        .Field("dailyLoginReward", &TVLManager::dailyLoginReward)
        .Field("tvlExpirationDays", &TVLManager::tvlExpirationDays)
        .Field("testNoTVL", &TVLManager::testNoTVL);
}

SaveManager* TVLManager::Saves() {
    return saveManager.Get();
}

// Looked up on each call and not cached, so a service that is missing now may be found later. The
// result can be null, which Ask turns into a failed answer.
TVLService* TVLManager::Service() {
    return TVLService::Find();
}

game::PlayerSave& TVLManager::PlayerSave() {
    return PlayerRecordOf(saveManager);
}

std::string TVLManager::DomainUrl() const {
    const TVLService* s = TVLService::Find();
    return s ? s->Settings().baseUrl : std::string();
}
std::string TVLManager::PackageName() const {
    const TVLService* s = TVLService::Find();
    // Without a service the default package name still stands, so OpenTVLApp has an app to open;
    // the other settings fall back to empty strings.
    return s ? s->Settings().packageName : TVLSettings{}.packageName;
}
std::string TVLManager::AppID() const {
    const TVLService* s = TVLService::Find();
    return s ? s->Settings().appId : std::string();
}
std::string TVLManager::ClientSecret() const {
    const TVLService* s = TVLService::Find();
    return s ? s->Settings().secret : std::string();
}
std::string TVLManager::PartnerKey() const {
    const TVLService* s = TVLService::Find();
    return s ? s->Settings().key : std::string();
}

// Judges an id byte by byte, with a limit of 768 bytes, not characters. For example "ab12" passes,
// while "ab.12" and "ab/12" are refused.
bool TVLManager::IsSafeAccountId(const std::string& id) {
    if (id.empty() || id.size() > 768) return false;
    // Read as unsigned, bytes from 0x80 up stay above 0x20, so UTF-8 letters pass. As signed char
    // they would be negative and be refused as control characters.
    for (const unsigned char c : id) {
        if (c < 0x20 || c == 0x7f) return false;
        if (c == '/' || c == '.' || c == '$' || c == '#' || c == '[' || c == ']') return false;
    }
    return true;
}

// ---- Start and focus ----

void TVLManager::Start() {
    BaseManager<TVLManager>::Start();
    ConnectDeviceReader();
    if (!platform::Android::HasPermission(TVLHelper::Constants::READ_EXTERNAL_STORAGE))
        platform::Android::RequestPermission(TVLHelper::Constants::READ_EXTERNAL_STORAGE);
}

// Runs when the game loses focus to the Tavlo app and again when it comes back.
void TVLManager::OnApplicationFocus(bool) {
    if (!loginRequested) {
        SceneController::HideLoadSpinner();
        return;
    }
    deviceID = TVLLogin::Instance().GetDeviceId();
    if (!deviceID.empty()) {
        if (SceneController* scenes = Optional<SceneController>())
            scenes->CloseSceneAsync(kMessagePopup);
        // The focus comes back while the login started on leaving may still be under way.
        if (!LoggedIn() && !loggingIn) DeviceLogin();
        return;
    }
    ShowPopup("Failed Login", "Unable to link to app", "default");
    SceneController::HideLoadSpinner();
}

// ---- Login ----

void TVLManager::DeviceLogin(OnRequestCompleted status) {
    if (!loginRequested) return;
    deviceID = TVLLogin::Instance().GetDeviceId();
    if (deviceID.empty()) {
        OpenTVLApp();
        return;
    }
    StartRoutine(AuthenticateCR(deviceID, std::move(status)));
}

void TVLManager::OpenTVLApp() {
    OpenExternalApp::OpenApp(PackageName());
}

engine::Routine TVLManager::AuthenticateCR(std::string deviceId, OnRequestCompleted status) {
    SceneController::ShowLoadSpinner();
    loggingIn = true;
    TVLService::LoginAnswer answer =
        co_await Ask<TVLService::LoginAnswer>(Service(), [&](TVLService& service, auto reply) {
            service.Login(deviceId, loginTimeout, std::move(reply));
        });
    SceneController::HideLoadSpinner();
    loginRequested = false;
    loggingIn = false;

    if (answer.Ok() && !IsSafeAccountId(answer.account.id)) {
        // The id becomes a cloud path key: one that could name another node is refused.
        answer.kind = TVLAnswer::Kind::ServiceError;
        answer.error = answer.body;
        answer.serverError.error = {"invalid_account", "The Tavlo account id cannot be used"};
    }
    if (answer.kind == TVLAnswer::Kind::TransportFailure) {
        engine::Log::Error("TVL: {0}", answer.error);
        if (status) status(TVLServerResponse::Failed, answer.error);
        OnLogin.Raise(false);
        ShowPopup("Login Error", answer.error, "default");
    } else {
        engine::Log::Info("{0}", answer.body);
        if (answer.kind == TVLAnswer::Kind::ServiceError) {
            if (status) status(TVLServerResponse::Failed, answer.body);
            OnLogin.Raise(false);
            const ErrorCode& e = answer.serverError.error;
            ShowPopup("Login Error", e.code + " " + e.message, "default");
        } else {
            LoginSucceeded(answer.account);
            if (status) status(TVLServerResponse::Success, "");
            OnLogin.Raise(true);
            SceneController::HideLoadSpinner();
        }
    }
    RescheduleNotifications();
}

// Order matters here: the stored account is read before the new one overwrites it, the player is
// replaced before the cloud user is loaded, and deviceID is cleared only once it is in its file.
void TVLManager::LoginSucceeded(const TVLAccountData& account) {
    std::optional<TVLAccountData> previous;
    if (SaveManager::HasFile(kLoginDetails))
        previous = SaveManager::LoadFile<TVLAccountData>(kLoginDetails, true);
    accountId = account;
    // With no stored account the local player is kept, so progress made before the first login
    // survives. LogOut does not delete the login details itself, so the comparison still works at
    // the next login.
    if (previous && previous->id != account.id) {
        // Another Tavlo account now uses this phone: nothing of the last one stays.
        StartFreshPlayer();
    }
    SaveManager::SaveData(*accountId, kLoginDetails, true);
    SaveManager::SaveData(deviceID, kPhoneID, false);
    deviceID.clear();
    if (CloudManager* cloud = Optional<CloudManager>()) {
        cloud->AuthenticateUser();
        cloud->LoadUser();
    }
}

void TVLManager::TrackLogin() {
    if (!LoggedIn()) return;
    if (TVLService* service = Service()) service->Track(accountId->id, loginTimeout);
}

// The account is dropped first, so LoggedIn() is already false while the fresh player is loaded
// and when OnLogin is raised.
void TVLManager::LogOut() {
    accountId.reset();
    deviceID.clear();
    SaveManager::DeleteFile(kPhoneID);
    StartFreshPlayer();
    OnLogin.Raise(false);
}

// A new local player whose record every manager takes over, so that no saved TVL, expiry,
// broken-bank day or spin timer of the last account stays behind.
void TVLManager::StartFreshPlayer() {
    SaveManager* saves = Saves();
    if (!saves) return;
    saves->CreateNewPlayer();
    saves->LoadPlayer(saves->PlayerSave());
    if (ItemManager* items = ItemManager::Instance()) items->GiveStartingItems();
    // The amount in memory is separate from the one in the record, so it is zeroed too; otherwise
    // the next AddSavedTVL would add to the old player's amount.
    savedTVL.Set(0);
}

// ---- Balance and threshold ----

engine::Routine TVLManager::GetBalanceCR(BalanceReceived balanceReceived) {
    if (testNoTVL && balanceReceived) {
        balanceReceived(0, "");
        co_return;
    }
    const TVLService::BalanceAnswer answer =
        co_await Ask<TVLService::BalanceAnswer>(Service(), [&](TVLService& service, auto reply) {
            service.Balance(balanceTimeout, std::move(reply));
        });
    if (!answer.Ok()) {
        engine::Log::Error("TVL: {0}", answer.error);
        ShowPopup("Claim Error", answer.error, "default");
        if (balanceReceived) balanceReceived(0, answer.error);
        co_return;
    }
    currBalance = answer.balance;
    if (balanceReceived) balanceReceived(answer.balance.tvl, "");
}

void TVLManager::GetTVLBalance(BalanceReceived balanceReceived) {
    StartRoutine(GetBalanceCR(std::move(balanceReceived)));
}

// Strictly above: with the initial tvlCap of 5000, a balance of 5000 gives false and 5000.5 gives
// true. The debug switch makes it false for any balance.
bool TVLManager::IsBalanceAboveThreshold(double remainingBalance) const {
    return !testNoTVL && static_cast<double>(tvlCap.Get()) < remainingBalance;
}

void TVLManager::GetTvlThreshold() {
    CloudManager* cloud = CloudManager::Instance();
    if (!cloud) return;
    // The cloud may answer after this component is gone, so the callback holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<TVLManager> self(this);
    cloud->GetData("tvlValues", "tvlThreshold", [self](const std::string& json, bool success) {
        TVLManager* tvl = self.Get();
        TVLValue value;
        // A failed or unreadable answer leaves tvlCap as it was, at first 5000.
        if (!tvl || !success || !json_record::ParseRecord(json, value, nullptr)) return;
        tvl->tvlCap.Set(value.val);
    });
}

// ---- Payments ----

namespace {

const char* PurposeName(TVLPurpose purpose) {
    switch (purpose) {
        case TVLPurpose::Claim:
            return payment_journal::kClaim;
        case TVLPurpose::Wheel:
            return payment_journal::kWheel;
        case TVLPurpose::Daily:
            return payment_journal::kDaily;
        case TVLPurpose::Piggy:
            return payment_journal::kPiggy;
        case TVLPurpose::Reward:
            break;
    }
    return "reward";
}

}  // namespace

bool TVLManager::GiveTVLReward(int amount, PaymentCompleted requestComplete,
                               TVLPaymentEffects effects) {
    if (isRewarding) return false;
    if (!LoggedIn()) {
        engine::Log::Error("TVL: Not logged in");
        return false;
    }
    if (amount < 1) return false;
    const TVLPaymentData payment = NewPayment(amount, effects);
    game::PlayerSave& record = PlayerSave();
    payment_journal::Prune(record.payments, ReferenceClock::Get().CurrTime());
    payment_journal::Apply(payment, record, tvlCap.Get());
    // The wheel's claim pays the jackpot held in the won slot.
    if (effects.purpose == TVLPurpose::Wheel) payment_journal::EndJackpot(record, 0);
    record.payments.push_back(payment);
    TakeEffect(payment, false);
    SavePlayer(false);
    isRewarding = true;
    payingFor = effects.purpose;
    paymentInFlight = payment.id;
    OnPaying.Raise(true);
    StartRoutine(RewardPlayerCR(accountId->id, payment.id, amount, std::move(requestComplete)));
    return true;
}

TVLPaymentData TVLManager::NewPayment(int amount, const TVLPaymentEffects& effects) {
    const game::PlayerSave& record = PlayerSave();
    TVLPaymentData payment;
    payment.id = payment_journal::NewId();
    payment.purpose = PurposeName(effects.purpose);
    payment.amount = amount;
    payment.state = payment_journal::kPending;
    payment.time = ReferenceClock::Get().CurrTime().ToText();
    switch (effects.purpose) {
        case TVLPurpose::Claim:
            payment.savedTVL = savedTVL.Get();
            break;
        case TVLPurpose::Wheel:
            payment.savedTVL = savedTVL.Get();
            payment.wheelTVL = effects.wheelJackpot;
            break;
        case TVLPurpose::Daily:
            payment.previousDate = record.dailyLastClaim;
            break;
        case TVLPurpose::Piggy:
            payment.previousDate = record.lastBreak;
            payment.price = effects.price;
            payment.priceType = static_cast<int>(effects.costType);
            break;
        case TVLPurpose::Reward:
            break;
    }
    return payment;
}

// The managers that mirror what a payment changed in the record take it over.
void TVLManager::TakeEffect(const TVLPaymentData& payment, bool undone) {
    const game::PlayerSave& record = PlayerSave();
    savedTVL.Set(record.claimedAccrued ? 0 : record.savedTVL);
    if (undone && payment.purpose == payment_journal::kWheel && payment.wheelTVL > 0) {
        // The jackpot became saved TVL: it expires like any other.
        expirationDate = ReferenceClock::Get().CurrTime().AddDays(tvlExpirationDays.Get());
        PlayerSave().accruedExpiry = expirationDate.ToText();
    }
    if (payment.purpose != payment_journal::kPiggy) return;
    if (CurrencyManager* currency = CurrencyManager::FindInstance())
        currency->LoadSavedData(record);
    if (ItemManager* items = ItemManager::FindInstance()) {
        if (undone) {
            items->UndoClaimTVLBank();
        } else {
            items->ClaimTVLBank();
        }
    }
}

engine::Routine TVLManager::RewardPlayerCR(std::string userId, std::string paymentId, int amount,
                                           PaymentCompleted done) {
    // The payment's effect is on disk before anything is sent.
    co_await engine::WaitUntil([] { return !SaveManager::IsWriting(SaveManager::kPlayerData); });
    if (SaveManager::IsUnwritten(SaveManager::kPlayerData)) {
        SettlePayment(paymentId, payment_journal::kRefused);
        ShowPopup("Claim Error",
                  "Your progress could not be saved, so nothing was sent. Try again later.",
                  "default");
        if (done) done(TVLPaymentResult::FailedNotPaid, "not saved");
        if (!isRewarding) OnPaying.Raise(false);  // unless the callback paid again
        co_return;
    }
    const TVLAnswer answer =
        co_await Ask<TVLAnswer>(Service(), [&](TVLService& service, auto reply) {
            service.Reward(userId, static_cast<float>(amount), rewardTimeout, std::move(reply));
        });
    if (answer.Ok()) {
        engine::Log::Info("{0}", answer.body);
        SettlePayment(paymentId, payment_journal::kPaid);
        OnRewardDone.Raise();
        if (done) done(TVLPaymentResult::Success, answer.body);
    } else if (answer.MaybeDone()) {
        engine::Log::Error("{0}", answer.error);
        SettlePayment(paymentId, payment_journal::kUnconfirmed);
        ShowUnconfirmed();
        if (done) done(TVLPaymentResult::FailedMaybePaid, answer.error);
    } else if (answer.kind == TVLAnswer::Kind::ServiceError) {
        engine::Log::Error("{0}", answer.body);
        SettlePayment(paymentId, payment_journal::kRefused);
        const ErrorCode& e = answer.serverError.error;
        ShowPopup("Claim Error", e.code + ": " + e.message, "default");
        if (done) done(TVLPaymentResult::FailedNotPaid, answer.body);
    } else {
        engine::Log::Error("{0}", answer.error);
        SettlePayment(paymentId, payment_journal::kRefused);
        ShowPopup("Claim Error", answer.error, "default");
        if (done) done(TVLPaymentResult::FailedNotPaid, answer.error);
    }
    if (!isRewarding) OnPaying.Raise(false);  // unless the callback paid again
}

// Ends the payment: its entry takes its final state (a refusal gives its effect back, once),
// the record is saved, and the next payment may start.
void TVLManager::SettlePayment(const std::string& paymentId, const char* state) {
    isRewarding = false;
    paymentInFlight.clear();
    game::PlayerSave& record = PlayerSave();
    // A logout or another account meanwhile took the entry with the old record.
    TVLPaymentData* payment = payment_journal::Find(record.payments, paymentId);
    if (!payment || payment->state != payment_journal::kPending) return;
    payment->state = state;
    if (payment->state == payment_journal::kRefused) {
        const TVLPaymentData undone = *payment;
        payment_journal::Undo(undone, record, tvlCap.Get(), savedTVLCap.Get());
        TakeEffect(undone, true);
    }
    SavePlayer(false);
}

// The run that sent them is gone: they may have been paid, and so they count as paid.
void TVLManager::MarkUnsentPaymentsUnconfirmed() {
    for (TVLPaymentData& payment : PlayerSave().payments) {
        if (payment.state != payment_journal::kPending || payment.id == paymentInFlight) continue;
        payment.state = payment_journal::kUnconfirmed;
        engine::Log::Info("TVL: payment {0} ({1}, {2}) not confirmed", payment.id, payment.purpose,
                          payment.amount);
        tellUnconfirmed = true;
    }
}

void TVLManager::Update() {
    if (!tellUnconfirmed || !ReferenceClock::Get().HasServerTime()) return;
    // The menu the boot lands on is the current scene, never one opened on top.
    SceneController* scenes = Optional<SceneController>();
    if (!scenes || scenes->CurrScene() != "MainMenu") return;
    tellUnconfirmed = false;
    ShowUnconfirmed();
}

// Over any popup already up: this is what the player must read.
void TVLManager::ShowUnconfirmed() {
    if (GameManager* gm = Optional<GameManager>())
        gm->ReplaceMsgPopup("Prepaid Rewards", kPaymentNotConfirmed, "tavloIcon");
}

// ---- Saved TVL ----

void TVLManager::AddSavedTVL(int delta) {
    RaiseSavedTVL(delta);
    SavePlayer(false);
}

void TVLManager::RaiseSavedTVL(int delta) {
    savedTVL.Set(std::min(savedTVL.Get() + delta, savedTVLCap.Get()));
    expirationDate = ReferenceClock::Get().CurrTime().AddDays(tvlExpirationDays.Get());
    game::PlayerSave& record = PlayerSave();
    record.accruedExpiry = expirationDate.ToText();
    record.savedTVL = savedTVL;
    // TVL saved after a claim is a new claim of its own.
    record.claimedAccrued = false;
}

void TVLManager::EndWonJackpot(bool keep) {
    game::PlayerSave& record = PlayerSave();
    if (record.wonJackpot == 0) return;
    const int before = savedTVL.Get();
    if (keep) RaiseSavedTVL(record.wonJackpot);
    payment_journal::EndJackpot(record, savedTVL.Get() - before);
    SavePlayer(false);
}

void TVLManager::ClearSavedTVL(bool markClaimed) {
    savedTVL.Set(0);
    game::PlayerSave& record = PlayerSave();
    record.savedTVL = 0;
    // LoadSavedData reads this mark and takes a claimed record as zero. Without markClaimed the
    // earlier value of the mark stays.
    if (markClaimed) record.claimedAccrued = true;
    SavePlayer(false);
}

bool TVLManager::IsTvlExpired() const {
    return ReferenceClock::Get().CurrTime() > expirationDate;
}

void TVLManager::CheckSavedTVL() {
    // Returns without saving when there is nothing to drop. TVL still counts at the exact moment
    // of its expiry, because IsTvlExpired asks for a strictly later time.
    if (savedTVL == 0 || !IsTvlExpired()) return;
    savedTVL.Set(0);
    PlayerSave().savedTVL = 0;
    SavePlayer(false);
    engine::Log::Info("Expired TVL");
}

// The wheel's daily TVL counter starts again on any calendar day after the day its cap was
// reached; the minimum date means the cap has not been reached.
bool TVLManager::DailyWheelResetDue(const game::PlayerSave& playerData) const {
    const auto capDay = platform::DateTime::Parse(playerData.hitWheelCapDate);
    return capDay && *capDay != platform::DateTime::MinValue() &&
           ReferenceClock::Get().CurrTime().Date() > capDay->Date();
}

void TVLManager::LoadSavedData(const game::PlayerSave& playerData) {
    skipCheck = true;
    MarkUnsentPaymentsUnconfirmed();
    if (playerData.claimedAccrued) {
        savedTVL.Set(0);
        PlayerSave().savedTVL = 0;
    } else {
        savedTVL.Set(playerData.savedTVL);
        if (const auto expiry = platform::DateTime::Parse(playerData.accruedExpiry))
            expirationDate = *expiry;
    }
    SavePlayer(true);
    skipCheck = false;
}

void TVLManager::LoadTimedData(const game::PlayerSave& playerData) {
    // The start's expiry check needs the server time, which comes after the start.
    if (!startCheckDone) {
        startCheckDone = true;
        if (!SaveManager::HasFile(kPhoneID)) CheckSavedTVL();
        // A wheel jackpot the last run won and neither claimed nor kept (it was killed).
        if (const int won = PlayerSave().wonJackpot; won > 0) {
            engine::Log::Info("TVL: kept the wheel's unclaimed {0} as saved TVL", won);
            EndWonJackpot(true);
        }
    }
    if (!DailyWheelResetDue(playerData)) return;
    skipCheck = true;
    PlayerSave().dailyWheelClaimed = 0;
    PlayerSave().hitWheelCapDate = platform::DateTime::MinValue().ToText();
    CheckSavedTVL();
    SavePlayer(true);
    skipCheck = false;
}

void TVLManager::SavePlayer(bool localOnly) {
    if (SaveManager* saves = Saves()) saves->SavePlayerData(localOnly);
}

// ---- What the player sees ----

void TVLManager::ShowPopup(const std::string& header, const std::string& text, const char* icon) {
    if (GameManager* gm = Optional<GameManager>()) gm->SetMsgPopup(header, text, icon);
}

// The spinner is shared: shown once however many wait behind it.

void TVLManager::RescheduleNotifications() {
    if (NotifManager* notifs = NotifManager::FindInstance()) notifs->ScheduleNotifs();
}

}  // namespace game
