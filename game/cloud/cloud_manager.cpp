/*
 * Moves player data between the local managers and the hosted backend. Start begins a routine that
 * ends in FinishStartUp, which sets the ready flag that Read and Write test before touching the
 * database. LoadUser reads the account's player record and inventory, merges them with local
 * progress and notes the account in loadedAccount; SaveUser and SaveUserInventory write only while
 * that note matches the logged-in account, so a load has to succeed before anything is saved.
 * Update runs the periodic save and retries a load that failed.
 */
#include "game/cloud/cloud_manager.h"

#include "engine/content/reflect.h"
#include "engine/log.h"
#include "game/cloud/backend_requests.h"
#include "game/cloud/push_notif_handler.h"
#include "game/core/core_hooks.h"
#include "game/core/save_manager.h"
#include "game/economy/item_manager.h"
#include "game/economy/item_save_data.h"
#include "game/foundations/json_record.h"
#include "game/foundations/network_services.h"
#include "game/rewards/payment_journal.h"
#include "game/rewards/tvl_manager.h"

namespace game {
namespace {

constexpr const char* kSystemTopic = "system";

// An answer that is there at once: a request the backend could not take.
engine::Pending<platform::DatabaseResult> Refused(const char* why) {
    engine::Pending<platform::DatabaseResult> answer;
    answer.Resolver()({false, false, {}, why});
    return answer;
}

// The id that keys the cloud copy, while a Tavlo account is logged in.
std::optional<std::string> LoggedInAccountId() {
    const TVLManager* tvl = TVLManager::Instance();
    if (!tvl || !tvl->LoggedIn()) return std::nullopt;
    return tvl->AccountID()->id;
}

}  // namespace

// The player read of a load, shared with its routine: whether it completed, and what it
// found ("" when there is no record).
struct CloudManager::UserRead {
    std::string json;
    bool completed = false;  ///< answered in time, with a record or without one
};

void CloudManager::Register(engine::Registry& r) {
    CoreHooks& hooks = CoreHooks::Get();
    // The hooks look the manager up at each call instead of capturing it, so they can be called
    // when there is none: the state is then Absent, and readValue returns an empty routine without
    // calling `read`.
    hooks.backendState = [] {
        const CloudManager* cloud = FindInstance();
        if (!cloud) return BackendState::Absent;
        if (cloud->IsBackendReady()) return BackendState::Ready;
        return cloud->BackendStartFailed() ? BackendState::Failed : BackendState::Starting;
    };
    hooks.readValue = [](std::string table, std::string id, CoreHooks::ValueRead read) {
        CloudManager* cloud = FindInstance();
        return cloud ? cloud->GetDataCR(std::move(table), std::move(id), std::move(read))
                     : engine::Routine();
    };
    SaveManager::SetCloudCopy([] {
        if (CloudManager* cloud = InstanceIfLoggedIn()) cloud->SaveUser(false);
    });
    engine::RegisterComponent<CloudManager>(r, "CloudManager")
        .Field("saveInterval", &CloudManager::saveInterval)
        .Field("readTimeout", &CloudManager::readTimeout)
        .Field("loadRetryInterval", &CloudManager::loadRetryInterval);
}

platform::Backend* CloudManager::FindBackend() {
    NetworkServices* services = NetworkServices::Find();
    return services ? services->Backend() : nullptr;
}

void CloudManager::Start() {
    BaseManager<CloudManager>::Start();
    StartRoutine(StartBackendCR());
}

engine::Routine CloudManager::StartBackendCR() {
    platform::Backend* backend = FindBackend();
    if (!backend) {
        FinishStartUp(platform::DependencyStatus::UnavailableMissing);
        co_return;
    }
    FinishStartUp(co_await CheckDependencies(*backend));
}

void CloudManager::FinishStartUp(platform::DependencyStatus status) {
    auth = FindBackend();
    if (status != platform::DependencyStatus::Available || !auth) {
        engine::Log::Error("Could not resolve all Backend dependencies: {0}",
                           platform::DependencyStatusName(status));
        backendStartFailed = true;
        return;
    }
    NetworkServices* services = NetworkServices::Find();
    auth->SetDatabaseUrl(services->Settings().databaseUrl);
    RegisterPushHandlers();
    auth->SubscribeTopic(kSystemTopic);
    engine::Log::Info("Subscribed to system");
    databaseRoot = platform::DatabaseReference{};
    // This only starts the sign-in. Readiness does not depend on its outcome, and a failed sign-in
    // is logged and nothing more.
    AuthenticateUser();
    auth->SetAnalyticsCollectionEnabled(true);
    engine::Log::Info("Backend Ready");
    // Set after auth, the database address and databaseRoot, because Read and Write use them as
    // soon as they see the flag, and a listener of OnBackendReady may send a request from inside
    // the event.
    isBackendReady.store(true, std::memory_order_release);
    if (OnBackendReady.HasListeners()) OnBackendReady.Raise();
}

void CloudManager::RegisterPushHandlers() {
    // The push service calls on its worker thread: hop to the main loop, and only while
    // this manager still exists.
    NetworkServices* services = NetworkServices::Find();
    engine::Ref<CloudManager> self(this);
    auth->SetPushHandlers(
        [services, self](const std::string& sender, const std::string& token) {
            services->PostToMainThread([self, sender, token] {
                if (CloudManager* m = self.Get()) m->OnTokenReceived(sender, token);
            });
        },
        [services, self](const std::string& sender, const platform::PushMessage& message) {
            services->PostToMainThread([self, sender, message] {
                if (CloudManager* m = self.Get()) m->OnMessageReceived(sender, message);
            });
        });
}

void CloudManager::OnManagerDestroy() {
    if (auth) auth->SetPushHandlers(nullptr, nullptr);
}

void CloudManager::AuthenticateUser() {
    if (!auth) return;
    if (auto user = auth->CurrentUserId()) {
        engine::Log::Info("Found backend user {0}", *user);
        return;
    }
    // The callback captures nothing of this manager, so a sign-in that completes after the manager
    // is gone touches no dead object.
    auth->SignInAnonymously([](const platform::SignInResult& result) {
        switch (result.status) {
            case platform::SignInResult::Status::Cancelled:
                engine::Log::Error("Backend: Cancelled anon sign in");
                break;
            case platform::SignInResult::Status::Failed:
                engine::Log::Error("Backend: Unable to sign in anon. {0}", result.error);
                break;
            case platform::SignInResult::Status::Success:
                engine::Log::Info("Added new user! ID: {0}", result.userId);
                break;
        }
    });
}

void CloudManager::GetData(const std::string& tableName, const std::string& id,
                           DataCallback dataVal) {
    StartRoutine(GetDataCR(tableName, id, std::move(dataVal)));
}

engine::Routine CloudManager::GetDataCR(std::string tableName, std::string id,
                                        DataCallback dataVal) {
    // The names are taken by value because the routine can outlive the caller's strings. A path
    // without a value is not a failure: the callback gets the database's text for it, such as
    // null, with true. A refused read arrives as an empty string with false.
    const platform::DatabaseResult result = co_await Read(tableName, id);
    if (result.ok) {
        engine::Log::Info("{0}", result.json);
    } else {
        engine::Log::Error("Backend failed to get data {0} in {1}: {2}", id, tableName,
                           result.error);
    }
    if (dataVal) dataVal(result.ok ? result.json : std::string(), result.ok);
}

// Reads node/key of the database; refused at once while the backend is not ready.
engine::Pending<platform::DatabaseResult> CloudManager::Read(const std::string& node,
                                                             const std::string& key) {
    if (!IsBackendReady()) return Refused("the backend is not ready");
    const platform::DatabaseReference at = databaseRoot->Child(node).Child(key);
    return ReadValue(*auth, at);
}

CloudManager* CloudManager::InstanceIfLoggedIn() {
    return LoggedInAccountId() ? Instance() : nullptr;
}

void CloudManager::SaveUser(bool firstTimeUser, OnSaveComplete onSaveComplete) {
    const auto accountId = LoggedInAccountId();
    if (!accountId) return;
    if (!CanWrite(*accountId)) {
        if (onSaveComplete) onSaveComplete(false);
        return;
    }
    SaveManager* saves = SaveManager::Instance();
    // The record is built here, before the routine runs, so the write carries the state at the
    // time of this call. Without a save manager the text is empty, and Write turns that into a
    // refusal that reaches the callback as false.
    std::string json = saves ? saves->MakePlayerSaveData() : std::string();
    StartRoutine(SaveUserCR(*accountId, std::move(json), firstTimeUser, std::move(onSaveComplete)));
}

void CloudManager::SaveUserInventory(OnSaveComplete onSaveComplete) {
    const auto accountId = LoggedInAccountId();
    if (!accountId) return;
    if (!CanWrite(*accountId)) {
        if (onSaveComplete) onSaveComplete(false);
        return;
    }
    engine::Log::Info("Start saving inventory");
    std::string json;
    if (ItemManager* items = ItemManager::Instance()) {
        if (items->SavedInventoryJson().empty()) items->MakeInvJson();
        json = items->SavedInventoryJson();
    }
    StartRoutine(SaveUserInventoryCR(*accountId, std::move(json), std::move(onSaveComplete)));
}

// Writes `json` over node/accountId; refused at once when there is nothing to write, so an
// absent record never replaces the cloud copy.
engine::Pending<platform::DatabaseResult> CloudManager::Write(const char* node,
                                                              const std::string& accountId,
                                                              std::string json) {
    if (!IsBackendReady()) return Refused("the backend is not ready");
    if (json.empty()) return Refused("there is no record to save");
    const platform::DatabaseReference at = databaseRoot->Child(node).Child(accountId);
    return WriteRawJson(*auth, at, std::move(json));
}

engine::Routine CloudManager::SaveUserCR(std::string accountId, std::string json,
                                         bool firstTimeUser, OnSaveComplete onSaveComplete) {
    const platform::DatabaseResult result =
        co_await Write(kPlayersNode, accountId, std::move(json));
    if (result.cancelled) {
        engine::Log::Warning("Cancelled adding user to Backend");
    } else if (!result.ok) {
        engine::Log::Error("Backend: Unable to add user: {0}", result.error);
    } else {
        engine::Log::Info("Saved user");
        // The inventory goes out only after the player record is written. Its own result is not
        // passed on: onSaveComplete reports the player record alone, and can run before the
        // inventory write has finished.
        if (firstTimeUser) SaveUserInventory();
    }
    if (onSaveComplete) onSaveComplete(result.ok);
}

engine::Routine CloudManager::SaveUserInventoryCR(std::string accountId, std::string json,
                                                  OnSaveComplete onSaveComplete) {
    const platform::DatabaseResult result =
        co_await Write(kInventoryNode, accountId, std::move(json));
    if (result.cancelled) {
        engine::Log::Warning("Cancelled adding user inventory to Backend");
    } else if (!result.ok) {
        engine::Log::Error("Backend: Unable to add user: {0}", result.error);
    } else {
        engine::Log::Info("Saved user inventory");
    }
    if (onSaveComplete) onSaveComplete(result.ok);
}

// ---- Periodic save and cloud load ----

void CloudManager::Update() {
    // Turning the periodic save off also ends the automatic retries, because RetryLoad is called
    // further down.
    if (saveInterval <= 0) return;
    // Looked up quietly: a scene without the TVL manager simply has nobody logged in.
    if (!tvlManager && !TVLManager::IsShuttingDown())
        tvlManager = engine::FindObjectOfType<TVLManager>();
    const TVLManager* tvl = tvlManager.Get();
    if (!tvl || !tvl->LoggedIn()) return;
    RetryLoad();
    // This clock follows the game's time scale, while the load timers use unscaled time. It
    // advances only while an account is logged in, and the overshoot is dropped: with an interval
    // of 10, a frame that reaches 10.02 starts again from 0.
    currInterval += engine::Engine::Current().GetTime().deltaTime;
    if (currInterval < saveInterval) return;
    currInterval = 0;
    SaveUser(false);
}

namespace {

// JSON null, or nothing at all, is how the database says that no value is stored.
bool IsNoRecord(const std::string& json) {
    // Leading white space is skipped and the next four characters are compared: " null" counts as
    // no record, while {"a":null} starts with a brace and does not.
    const auto first = json.find_first_not_of(" \t\r\n");
    return first == std::string::npos || json.compare(first, 4, "null") == 0;
}

// Waits for a read, at most `limit` seconds of frame time; true when it finished in time.
engine::Routine WaitForRead(const engine::Pending<platform::DatabaseResult>* read, float limit,
                            bool* inTime) {
    float elapsed = 0;
    // Readiness is tested first, so an answer that is already there, such as a refusal, costs no
    // frame. The limit is strict: with 10 seconds, an answer first seen when elapsed has reached
    // 10 counts as late. Both pointers refer to the awaiting routine's locals, so the caller must
    // stay suspended on this routine until it ends.
    while (!read->Ready() && elapsed < limit) {
        co_await engine::NextFrame();
        elapsed += engine::Engine::Current().GetTime().unscaledDeltaTime;
    }
    *inTime = elapsed < limit && read->Ready();
}

}  // namespace

void CloudManager::LoadUser() {
    // A login (of this account again, too) starts from a local record the cloud has not seen.
    loadedAccount.clear();
    // RetryLoad does not count down while a load is running, so this interval starts to pass once
    // the load has ended in failure: 30 seconds by default from the failure to the next try.
    // Clearing loadedAccount above blocks saves until a load succeeds.
    retryIn = loadRetryInterval;
    StartRoutine(LoadUserCR());
}

// A login whose load failed writes nothing until a load has read the account's copy.
void CloudManager::RetryLoad() {
    const auto accountId = LoggedInAccountId();
    if (loadRunning || !accountId || CanWrite(*accountId)) return;
    retryIn -= engine::Engine::Current().GetTime().unscaledDeltaTime;
    if (retryIn <= 0) LoadUser();
}

engine::Routine CloudManager::ReadUserCR(std::string accountId, std::shared_ptr<UserRead> user) {
    const engine::Pending<platform::DatabaseResult> read = Read(kPlayersNode, accountId);
    bool inTime = false;
    engine::Routine wait = WaitForRead(&read, readTimeout, &inTime);
    co_await wait;
    // Leaving `completed` false marks a late or failed read. LoadUserCR must be able to tell it
    // from an account with no record, or it would upload local progress over a cloud copy it had
    // merely failed to read.
    if (!inTime) co_return;
    const platform::DatabaseResult& result = read.Value();
    if (!result.ok) {
        engine::Log::Error("Backend: Unable to Get User {0}", result.error);
        co_return;
    }
    user->completed = true;
    if (!IsNoRecord(result.json)) user->json = result.json;
}

engine::Routine CloudManager::GetUserCR(PlayerJson playerJson) {
    const auto accountId = LoggedInAccountId();
    if (!accountId) co_return;
    auto user = std::make_shared<UserRead>();
    engine::Routine read = ReadUserCR(*accountId, user);
    co_await read;
    if (!user->json.empty() && playerJson) playerJson(user->json);
}

engine::Routine CloudManager::LoadUserCR() {
    const auto accountId = LoggedInAccountId();
    if (!accountId) co_return;
    loadRunning = true;
    // Clears the flag on every way out, the early co_return statements included. Were it left set,
    // RetryLoad would return at its first test and a failed load would not be tried again.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{loadRunning};
    // The local record as it was when the copy was asked for: what changes here meanwhile is
    // not undone by the copy.
    SaveManager* saves = SaveManager::Instance();
    const game::PlayerSave base = saves ? saves->PlayerSave() : game::PlayerSave{};
    const ItemManager* items = ItemManager::FindInstance();
    const std::string baseInventory = items ? items->SavedInventoryJson() : std::string();
    auto user = std::make_shared<UserRead>();
    engine::Routine readUser = ReadUserCR(*accountId, user);
    co_await readUser;

    // Asked for only after the player read has ended, so the two waits add up: with a readTimeout
    // of 10, a load can take about 20 seconds.
    const engine::Pending<platform::DatabaseResult> inventory = Read(kInventoryNode, *accountId);
    bool inTime = false;
    engine::Routine readInventory = WaitForRead(&inventory, readTimeout, &inTime);
    co_await readInventory;
    const bool inventoryRead = inTime && inventory.Value().ok;
    if (inTime && !inventoryRead)
        engine::Log::Error("Backend: Unable to get user inventry {0}", inventory.Value().error);
    // A time-out, a refusal and a backend error all end here. loadedAccount is still empty, so
    // saves stay blocked and the retry countdown takes over.
    if (!inventoryRead || !user->completed) {
        engine::Log::Error("Timed out retrieving player");
        co_return;
    }
    // The player logged out, or another account logged in, while the reads ran.
    if (LoggedInAccountId() != accountId) co_return;

    if (user->json.empty()) {
        // Noted before the save, which CanWrite would otherwise refuse. The true makes SaveUser
        // send the inventory too, and OnPlayerLoaded is raised without waiting for either write.
        loadedAccount = *accountId;
        SaveUser(true);
        engine::Log::Info("Making new player");
    } else if (!ApplyCloudCopy(*accountId, base, baseInventory, user->json,
                               inventory.Value().json)) {
        co_return;
    }
    if (OnPlayerLoaded.HasListeners()) OnPlayerLoaded.Raise();
}

// Both texts are read before anything is applied: a copy that does not read changes nothing.
bool CloudManager::ApplyCloudCopy(const std::string& accountId, const game::PlayerSave& base,
                                  const std::string& baseInventory, const std::string& playerJson,
                                  const std::string& inventoryJson) {
    game::PlayerSave record;
    std::string why;
    if (!json_record::ParseKnownRecord(playerJson, record, &why)) {
        engine::Log::Error("Backend: The cloud player of {0} cannot be read: {1}", accountId, why);
        return false;
    }
    std::optional<SaveInventory> cloudInventory;
    if (IsNoRecord(inventoryJson)) {
        engine::Log::Error("No inventory found for {0}", accountId);
    } else {
        SaveInventory parsed;
        if (!json_record::ParseRecord(inventoryJson, parsed, &why)) {
            engine::Log::Error("Backend: The cloud inventory of {0} cannot be read: {1}", accountId,
                               why);
            return false;
        }
        cloudInventory = std::move(parsed);
    }
    // From here on saves for this account are allowed. It must come after both parses, so that an
    // unreadable copy is not overwritten, and before SaveUserInventory and SaveUser below, which
    // check it.
    loadedAccount = accountId;
    // An inventory changed here while the copy was read (a purchase) is not undone by it.
    ItemManager* items = ItemManager::Instance();
    // The text from the start of the load is compared with the current one; any difference drops
    // the cloud inventory, and the next line then uploads the local one in its place.
    if (items && items->SavedInventoryJson() != baseInventory) cloudInventory.reset();
    if (!cloudInventory) SaveUserInventory();
    if (SaveManager* saves = SaveManager::Instance()) {
        // The copy wins, except over a payment this phone settled or a change made here since
        // the copy was asked for.
        const TVLManager* tvl = TVLManager::FindInstance();
        // Three records go in: the local one when the load began, the local one now, and the
        // cloud's. Without a TVL manager, 5000 and 3 take the place of TvlCap and savedTVLCap.
        game::PlayerSave merged = payment_journal::MergeCloudCopy(base, saves->PlayerSave(), record,
                                                                  tvl ? tvl->TvlCap() : 5000,
                                                                  tvl ? tvl->savedTVLCap.Get() : 3);
        // Has to be worked out before merged is moved from on the next line.
        const bool copyBehind = merged != record;
        // Comes before the save below, because SaveUser builds its text from the save manager's
        // current record; the other way round the old record would be uploaded.
        saves->LoadPlayer(std::move(merged));
        // The copy did not know all of it: it learns it now, not at the next change.
        if (copyBehind) SaveUser(false);
    }
    if (items) {
        if (cloudInventory) {
            items->LoadInventory(*cloudInventory);
        } else {
            items->LoadInventory();
        }
    }
    return true;
}

void CloudManager::LogEvent(const std::string& eventName) {
    // Goes to FindBackend rather than waiting for the ready flag, so an event logged during
    // start-up is still handed over. The log line is written even when there is no backend.
    if (platform::Backend* backend = FindBackend()) backend->LogEvent(eventName);
    engine::Log::Info("Logged {0}", eventName);
}

void CloudManager::LogEvent(const std::string& eventName, const std::string& paramName,
                            const std::string& paramValue) {
    if (platform::Backend* backend = FindBackend())
        backend->LogEvent(eventName, {{paramName, paramValue}});
    engine::Log::Info("Logged {0} {1} {2}", eventName, paramName, paramValue);
}

void CloudManager::OnTokenReceived(const std::string&, const std::string& token) {
    engine::Log::Info("Received Registration Token: {0}", token);
}

void CloudManager::OnMessageReceived(const std::string&, const platform::PushMessage& message) {
    engine::Log::Info("Received a new message from: {0}", message.from);
    // Data that arrives while the app has focus is dropped after the log line. Otherwise each key
    // and value is handed on in a call of its own, so the handler sees one pair at a time.
    if (message.data.empty() || appFocused) return;
    for (const auto& [key, val] : message.data) PushNotifHandler::ProcessNotifData({key, val});
}

}  // namespace game
