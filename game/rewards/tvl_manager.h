#pragma once
// The player's link to the Tavlo account. Logged out while there is no account.
#include <optional>
#include <string>

#include "game/core/base_manager.h"

namespace game {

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

private:
    std::optional<TVLAccountData> accountId;
};

}  // namespace game
