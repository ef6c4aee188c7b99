#include "game/cloud/cloud_manager.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/requests.h"
#include "game/cloud/network_services.h"
#include "game/cloud/push_notif_handler.h"
#include "game/core/json_record.h"
#include "game/core/save_manager.h"
#include "game/economy/item_manager.h"
#include "game/economy/item_save_data.h"
#include "game/rewards/tvl_manager.h"

namespace game {
namespace {

constexpr const char* kSystemTopic = "system";

// Shared by a read's routine and its completion on the backend's worker thread.
struct ReadRecord {
    std::string tableName;
    std::string id;
    std::string data;
    bool success = false;
    std::atomic<bool> isDone{false};  ///< written last
};

// Waits, one frame at a time, for a flag a worker thread sets. The wait holds a plain
// pointer (the routine's frame keeps the record alive): GCC 12 can destroy temporaries of
// a co_await expression twice, which a captured shared_ptr does not survive.
engine::WaitAwaiter DoneFlag(const std::atomic<bool>& isDone) {
    return engine::WaitUntil([flag = &isDone] { return flag->load(std::memory_order_acquire); });
}

// The id that keys the cloud copy, while a Tavlo account is logged in.
std::optional<std::string> LoggedInAccountId() {
    const TVLManager* tvl = TVLManager::Instance();
    if (!tvl || !tvl->LoggedIn()) return std::nullopt;
    return tvl->AccountID()->id;
}

}  // namespace

// Shared by a write's routine and its completion on the backend's worker thread.
struct CloudManager::WriteRecord {
    platform::DatabaseResult result;
    std::atomic<bool> isDone{false};  ///< written last
};

// The player read of a load, shared with its routine: whether it completed, and what it
// found ("" when there is no record).
struct CloudManager::UserRead {
    std::string json;
    bool completed = false;  ///< answered in time, with a record or without one
};

void CloudManager::Register(engine::Registry& r) {
    SaveManager::SetCloudCopy([] {
        if (CloudManager* cloud = InstanceIfLoggedIn()) cloud->SaveUser(false);
    });
    engine::RegisterComponent<CloudManager>(r, "CloudManager")
        .Field("saveInterval", &CloudManager::saveInterval)
        .Field("readTimeout", &CloudManager::readTimeout);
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
    FinishStartUp(co_await engine::CheckDependencies(*backend));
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
    AuthenticateUser();
    auth->SetAnalyticsCollectionEnabled(true);
    engine::Log::Info("Backend Ready");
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
    auto record = std::make_shared<ReadRecord>();
    record->tableName = std::move(tableName);
    record->id = std::move(id);
    auto complete = [record](const platform::DatabaseResult& result) {
        if (result.ok) {
            engine::Log::Info("{0}", result.json);
            record->data = result.json;
            record->success = true;
        } else {
            engine::Log::Error("Backend failed to get data {0} in {1}: {2}", record->id,
                               record->tableName, result.error);
        }
        record->isDone.store(true, std::memory_order_release);
    };
    if (IsBackendReady()) {
        auth->GetValue(databaseRoot->Child(record->tableName).Child(record->id), complete);
    } else {
        complete({false, false, {}, "the backend is not ready"});
    }
    co_await DoneFlag(record->isDone);
    if (dataVal) dataVal(record->data, record->success);
}

CloudManager* CloudManager::InstanceIfLoggedIn() {
    return LoggedInAccountId() ? Instance() : nullptr;
}

void CloudManager::SaveUser(bool firstTimeUser, OnSaveComplete onSaveComplete) {
    const auto accountId = LoggedInAccountId();
    if (!accountId) return;
    SaveManager* saves = SaveManager::Instance();
    std::string json = saves ? saves->MakePlayerSaveData() : std::string();
    StartRoutine(SaveUserCR(*accountId, std::move(json), firstTimeUser, std::move(onSaveComplete)));
}

void CloudManager::SaveUserInventory(OnSaveComplete onSaveComplete) {
    const auto accountId = LoggedInAccountId();
    if (!accountId) return;
    engine::Log::Info("Start saving inventory");
    std::string json;
    if (ItemManager* items = ItemManager::Instance()) {
        if (items->SavedInventoryJson().empty()) items->MakeInvJson();
        json = items->SavedInventoryJson();
    }
    StartRoutine(SaveUserInventoryCR(*accountId, std::move(json), std::move(onSaveComplete)));
}

// Starts writing `json` over node/accountId; the record is done at once when there is
// nothing to write, so an absent record never replaces the cloud copy.
std::shared_ptr<CloudManager::WriteRecord> CloudManager::StartWrite(const char* node,
                                                                    const std::string& accountId,
                                                                    std::string json) {
    auto record = std::make_shared<WriteRecord>();
    auto complete = [record](const platform::DatabaseResult& result) {
        record->result = result;
        record->isDone.store(true, std::memory_order_release);
    };
    if (!IsBackendReady()) {
        complete({false, false, {}, "the backend is not ready"});
    } else if (json.empty()) {
        complete({false, false, {}, "there is no record to save"});
    } else {
        auth->SetRawJsonValue(databaseRoot->Child(node).Child(accountId), std::move(json),
                              complete);
    }
    return record;
}

engine::Routine CloudManager::SaveUserCR(std::string accountId, std::string json,
                                         bool firstTimeUser, OnSaveComplete onSaveComplete) {
    const auto record = StartWrite(kPlayersNode, accountId, std::move(json));
    co_await DoneFlag(record->isDone);
    const platform::DatabaseResult& result = record->result;
    if (result.cancelled) {
        engine::Log::Warning("Cancelled adding user to Backend");
    } else if (!result.ok) {
        engine::Log::Error("Backend: Unable to add user: {0}", result.error);
    } else {
        engine::Log::Info("Saved user");
        if (firstTimeUser) SaveUserInventory();
    }
    if (onSaveComplete) onSaveComplete(result.ok);
}

engine::Routine CloudManager::SaveUserInventoryCR(std::string accountId, std::string json,
                                                  OnSaveComplete onSaveComplete) {
    const auto record = StartWrite(kInventoryNode, accountId, std::move(json));
    co_await DoneFlag(record->isDone);
    const platform::DatabaseResult& result = record->result;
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
    if (saveInterval <= 0) return;
    // Looked up quietly: a scene without the TVL manager simply has nobody logged in.
    if (!tvlManager && !TVLManager::IsShuttingDown())
        tvlManager = engine::FindObjectOfType<TVLManager>();
    const TVLManager* tvl = tvlManager.Get();
    if (!tvl || !tvl->LoggedIn()) return;
    currInterval += engine::Engine::Current().GetTime().deltaTime;
    if (currInterval < saveInterval) return;
    currInterval = 0;
    SaveUser(false);
}

namespace {

// A database read shared with its completion on the backend's worker thread.
struct NodeRead {
    platform::DatabaseResult result;
    std::atomic<bool> isDone{false};  ///< written last
};

// JSON null, or nothing at all, is how the database says that no value is stored.
bool IsNoRecord(const std::string& json) {
    const auto first = json.find_first_not_of(" \t\r\n");
    return first == std::string::npos || json.compare(first, 4, "null") == 0;
}

// Waits for a read, at most `limit` seconds of frame time; true when it finished in time.
engine::Routine WaitForRead(const NodeRead* read, float limit, bool* inTime) {
    float elapsed = 0;
    while (!read->isDone.load(std::memory_order_acquire) && elapsed < limit) {
        co_await engine::NextFrame();
        elapsed += engine::Engine::Current().GetTime().unscaledDeltaTime;
    }
    *inTime = elapsed < limit && read->isDone.load(std::memory_order_acquire);
}

}  // namespace

void CloudManager::LoadUser() {
    StartRoutine(LoadUserCR());
}

engine::Routine CloudManager::ReadUserCR(std::string accountId, std::shared_ptr<UserRead> user) {
    auto read = std::make_shared<NodeRead>();
    auto complete = [read](const platform::DatabaseResult& result) {
        read->result = result;
        read->isDone.store(true, std::memory_order_release);
    };
    if (IsBackendReady()) {
        auth->GetValue(databaseRoot->Child(kPlayersNode).Child(accountId), complete);
    } else {
        complete({false, false, {}, "the backend is not ready"});
    }
    bool inTime = false;
    engine::Routine wait = WaitForRead(read.get(), readTimeout, &inTime);
    co_await wait;
    if (!inTime) co_return;
    if (!read->result.ok) {
        engine::Log::Error("Backend: Unable to Get User {0}", read->result.error);
        co_return;
    }
    user->completed = true;
    if (!IsNoRecord(read->result.json)) user->json = read->result.json;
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
    auto user = std::make_shared<UserRead>();
    engine::Routine readUser = ReadUserCR(*accountId, user);
    co_await readUser;

    auto inventory = std::make_shared<NodeRead>();
    auto complete = [inventory](const platform::DatabaseResult& result) {
        inventory->result = result;
        inventory->isDone.store(true, std::memory_order_release);
    };
    if (IsBackendReady()) {
        auth->GetValue(databaseRoot->Child(kInventoryNode).Child(*accountId), complete);
    } else {
        complete({false, false, {}, "the backend is not ready"});
    }
    bool inTime = false;
    engine::Routine readInventory = WaitForRead(inventory.get(), readTimeout, &inTime);
    co_await readInventory;
    if (inTime && !inventory->result.ok)
        engine::Log::Error("Backend: Unable to get user inventry {0}", inventory->result.error);
    if (!inTime || !inventory->result.ok || !user->completed) {
        engine::Log::Error("Timed out retrieving player");
        co_return;
    }
    // The player logged out, or another account logged in, while the reads ran.
    if (LoggedInAccountId() != accountId) co_return;

    if (user->json.empty()) {
        SaveUser(true);
        engine::Log::Info("Making new player");
    } else if (!ApplyCloudCopy(*accountId, user->json, inventory->result.json)) {
        co_return;
    }
    if (OnPlayerLoaded.HasListeners()) OnPlayerLoaded.Raise();
}

// Both texts are read before anything is applied: a copy that does not read changes nothing.
bool CloudManager::ApplyCloudCopy(const std::string& accountId, const std::string& playerJson,
                                  const std::string& inventoryJson) {
    game::PlayerSave record;
    std::string why;
    if (!json_record::ParseRecord(playerJson, record, &why)) {
        engine::Log::Error("Backend: The cloud player of {0} cannot be read: {1}", accountId, why);
        return false;
    }
    std::optional<SaveInventory> cloudInventory;
    if (IsNoRecord(inventoryJson)) {
        engine::Log::Error("No inventory found for {0}", accountId);
        SaveUserInventory();
    } else {
        SaveInventory parsed;
        if (!json_record::ParseRecord(inventoryJson, parsed, &why)) {
            engine::Log::Error("Backend: The cloud inventory of {0} cannot be read: {1}", accountId,
                               why);
            return false;
        }
        cloudInventory = std::move(parsed);
    }
    if (SaveManager* saves = SaveManager::Instance()) saves->LoadPlayer(std::move(record));
    if (ItemManager* items = ItemManager::Instance()) {
        if (cloudInventory) {
            items->LoadInventory(*cloudInventory);
        } else {
            items->LoadInventory();
        }
    }
    return true;
}

void CloudManager::LogEvent(const std::string& eventName) {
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
    if (message.data.empty() || appFocused) return;
    for (const auto& [key, val] : message.data) PushNotifHandler::ProcessNotifData({key, val});
}

}  // namespace game
