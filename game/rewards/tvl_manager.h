#pragma once
// The player's link to the Tavlo account, and the saved TVL (won, not yet paid out) with its
// expiry. Logged out while there is no account.
#include <optional>
#include <string>

#include "game/core/base_manager.h"
#include "game/core/secure_int.h"
#include "platform/date_time.h"

namespace engine {
class Registry;
}

namespace game {

class SaveManager;

/// The login response: the Tavlo account id, also the key of the cloud save.
struct TVLAccountData {
    std::string id;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
    }
};

class TVLManager : public BaseManager<TVLManager> {
public:
    bool LoggedIn() const { return accountId.has_value(); }
    const std::optional<TVLAccountData>& AccountID() const { return accountId; }
    int SavedTVL() const { return savedTVL; }
    platform::DateTime ExpirationDate() const { return expirationDate; }
    /// True while a loaded player record is being applied.
    bool SkipCheck() const { return skipCheck; }

    /// Takes over the saved TVL and its expiry from the record, and drops expired TVL.
    void LoadSavedData(const game::PlayerSave& playerData) override;
    /// The wheel's daily reset and, with it, the saved TVL's expiry check.
    void LoadTimedData(const game::PlayerSave& playerData) override;
    /// Drops saved TVL whose expiry has passed.
    void CheckSavedTVL();
    /// The current server time is after the expiry of the saved TVL.
    bool IsTvlExpired() const;
    /// The save manager's current player record.
    game::PlayerSave& PlayerSave();

    static void Register(engine::Registry& r);

private:
    friend struct TVLManagerTestAccess;  // tests link an account without the Tavlo app
    bool DailyWheelResetDue(const game::PlayerSave& playerData) const;

    SecureInt savedTVL = 0;
    bool skipCheck = false;
    std::optional<TVLAccountData> accountId;
    platform::DateTime expirationDate = platform::DateTime::MinValue();
    ManagerRef<SaveManager> saveManager;
};

}  // namespace game
