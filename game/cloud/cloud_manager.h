#pragma once
// The game's one gateway to the hosted backend: start-up and anonymous sign-in, server
// tables read by table name and id, analytics events, focus tracking, push messages, and
// the cloud copy of the player record and inventory of a logged-in Tavlo account: written at
// every save and every `saveInterval` seconds, and loaded after each login (the cloud copy
// wins when there is one; local progress is uploaded when there is none).
//
// The backend completes its work on a worker thread. Those completions only fill a record
// whose completion flag is written last (release) and polled by a main-thread routine
// (acquire); game callbacks, push handling and OnBackendReady all run on the main thread.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/player_save.h"
#include "platform/backend.h"

namespace game {

class TVLManager;

class CloudManager : public BaseManager<CloudManager> {
public:
    /// Called once per read, on the main loop: the raw JSON text and true, or "" and false.
    using DataCallback = std::function<void(const std::string& json, bool success)>;
    /// Called once per write, on the main loop: true when it was written, false when not.
    using OnSaveComplete = std::function<void(bool isDone)>;
    /// The player record's JSON text, when the cloud holds one.
    using PlayerJson = std::function<void(const std::string& json)>;

    /// Cloud database nodes, each keyed by the Tavlo account id.
    static constexpr const char* kPlayersNode = "players";
    static constexpr const char* kInventoryNode = "playerInventory";

    bool appFocused = true;
    float saveInterval = 10;  ///< seconds between automatic saves while logged in; 0: off
    float currInterval = 0;
    float readTimeout = 10;        ///< seconds a cloud read of the player may take
    float loadRetryInterval = 30;  ///< seconds between tries of a login's load that failed

    /// Raised at the end of every cloud load that did not fail or time out.
    static inline engine::Event<CloudManager> OnPlayerLoaded;

    /// Raised once, on the main thread, when start-up has completed.
    static inline engine::Event<CloudManager> OnBackendReady;

    bool IsBackendReady() const { return isBackendReady.load(std::memory_order_acquire); }
    /// True once start-up has failed: the backend will never become ready in this run.
    bool BackendStartFailed() const { return backendStartFailed; }

    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override { appFocused = hasFocus; }

    /// Anonymous sign-in, unless a backend user is already signed in.
    void AuthenticateUser();
    /// Starts GetDataCR on this component and returns at once.
    void GetData(const std::string& tableName, const std::string& id, DataCallback dataVal);
    /// Reads tableName/id once; no time limit of its own (the backend's requests have one).
    engine::Routine GetDataCR(std::string tableName, std::string id, DataCallback dataVal);

    /// The cloud manager while a Tavlo account is logged in, else nullptr without a word:
    /// only such players have a cloud copy, so scenes without one save locally in silence.
    static CloudManager* InstanceIfLoggedIn();
    /// Writes the current player record under the account (then, the first time, the
    /// inventory). Does nothing, callback included, while nobody is logged in. Until the
    /// account's cloud copy has been loaded in this run nothing is written either (local
    /// progress must not replace a copy not yet read): the callback then gets false.
    void SaveUser(bool firstTimeUser, OnSaveComplete onSaveComplete = nullptr);
    /// Writes the item manager's inventory JSON under the account; nothing while logged out.
    void SaveUserInventory(OnSaveComplete onSaveComplete = nullptr);
    /// Starts LoadUserCR: the account's cloud copy replaces local progress, or local progress
    /// is uploaded when the cloud has none.
    void LoadUser();
    engine::Routine LoadUserCR();
    /// A login's load is reading the account's copy (nothing is written before it ends).
    bool IsLoading() const { return loadRunning; }
    /// Reads the account's player record; calls back with its JSON text only when there is
    /// one (a missing record, a failure and a time-out of `readTimeout` end without a call).
    engine::Routine GetUserCR(PlayerJson playerJson);

    static void Register(engine::Registry& r);

    void LogEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName, const std::string& paramName,
                  const std::string& paramValue);

    void OnTokenReceived(const std::string& sender, const std::string& token);
    void OnMessageReceived(const std::string& sender, const platform::PushMessage& message);

protected:
    void OnManagerDestroy() override;

private:
    friend struct CloudManagerTestAccess;  // tests log in without a cloud load
    engine::Routine StartBackendCR();
    void FinishStartUp(platform::DependencyStatus status);
    void RegisterPushHandlers();
    static platform::Backend* FindBackend();
    engine::Pending<platform::DatabaseResult> Read(const std::string& node, const std::string& key);
    engine::Pending<platform::DatabaseResult> Write(const char* node, const std::string& accountId,
                                                    std::string json);
    engine::Routine SaveUserCR(std::string accountId, std::string json, bool firstTimeUser,
                               OnSaveComplete onSaveComplete);
    struct UserRead;
    engine::Routine ReadUserCR(std::string accountId, std::shared_ptr<UserRead> read);
    bool ApplyCloudCopy(const std::string& accountId, const game::PlayerSave& base,
                        const std::string& baseInventory, const std::string& playerJson,
                        const std::string& inventoryJson);
    bool CanWrite(const std::string& accountId) const { return loadedAccount == accountId; }
    void RetryLoad();
    engine::Routine SaveUserInventoryCR(std::string accountId, std::string json,
                                        OnSaveComplete onSaveComplete);

    std::atomic<bool> isBackendReady{false};
    bool backendStartFailed = false;    // main thread only
    platform::Backend* auth = nullptr;  ///< the authentication handle, taken at start-up
    std::optional<platform::DatabaseReference> databaseRoot;
    engine::Ref<TVLManager> tvlManager;  ///< for the periodic save
    std::string loadedAccount;           ///< the account whose cloud copy this run has loaded
    bool loadRunning = false;
    float retryIn = 0;  ///< seconds until a failed load is tried again
};

}  // namespace game
