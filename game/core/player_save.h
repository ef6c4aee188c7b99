#pragma once
// The player record: balances, spins, reward bookkeeping and dates, the one record that the
// save manager owns and the other managers change in place. JSON keys are the field names in
// this order. Dates are the game's date-time text; the minimum date-time stands for never.
#include <string>

#include "platform/date_time.h"

namespace game {

struct PlayerSave {
    std::string lastSpin = platform::DateTime::MinValue().ToText();
    std::string lastBreak = platform::DateTime::MinValue().ToText();
    std::string hitWheelCapDate = platform::DateTime::MinValue().ToText();
    std::string dailyLastClaim = platform::DateTime::MinValue().ToText();
    std::string accruedExpiry = platform::DateTime::MinValue().ToText();
    int coins = 0;
    int premium = 0;
    int spins = 0;
    int savedTVL = 0;
    int dailyWheelClaimed = 0;
    bool claimedAccrued = false;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("lastSpin", r.lastSpin);
        v("lastBreak", r.lastBreak);
        v("hitWheelCapDate", r.hitWheelCapDate);
        v("dailyLastClaim", r.dailyLastClaim);
        v("accruedExpiry", r.accruedExpiry);
        v("coins", r.coins);
        v("premium", r.premium);
        v("spins", r.spins);
        v("savedTVL", r.savedTVL);
        v("dailyWheelClaimed", r.dailyWheelClaimed);
        v("claimedAccrued", r.claimedAccrued);
    }
    bool operator==(const PlayerSave&) const = default;
};

}  // namespace game
