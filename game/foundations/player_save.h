#pragma once
// The player record: balances, spins, reward bookkeeping and dates, the one record that the
// save manager owns and the other managers change in place. JSON keys are the field names in
// this order. Dates are the game's date-time text; the minimum date-time stands for never.
#include <string>
#include <vector>

#include "platform/date_time.h"

namespace game {

/// One TVL payment in the player's journal: written, with its effect on the record, before the
/// request goes out, so that neither a kill nor a stale cloud copy can pay it twice or lose it.
/// `state` is "pending" until the answer, then "paid", "refused" (the effect was undone) or
/// "unconfirmed" (the service may have paid: it counts as paid and is never sent again).
struct TVLPaymentData {
    std::string id;
    std::string purpose;  ///< "claim", "wheel", "daily" or "piggyBank"
    int amount = 0;
    std::string state = "pending";
    std::string time;  ///< server time of the request; the day a daily or a bank break settles
    // What the payment settled, to undo it exactly on a sure refusal and to replay it on a
    // cloud copy that does not know it.
    int savedTVL = 0;          ///< saved TVL it paid out
    int wheelTVL = 0;          ///< the wheel jackpot it paid (counted to the day's wheel cap)
    std::string previousDate;  ///< the daily claim's or the bank's date before it
    int price = 0;             ///< the bank's price, spent
    int priceType = 0;         ///< its currency

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
        v("purpose", r.purpose);
        v("amount", r.amount);
        v("state", r.state);
        v("time", r.time);
        v("savedTVL", r.savedTVL);
        v("wheelTVL", r.wheelTVL);
        v("previousDate", r.previousDate);
        v("price", r.price);
        v("priceType", r.priceType);
    }
    bool operator==(const TVLPaymentData&) const = default;
};

/// A wheel jackpot that left the record's won slot, remembered so that no copy of the record
/// still holding it can bring it back: `savedTVL` is the saved TVL it became when kept (0 when a
/// payment took it or a consolation replaced it).
struct SettledJackpotData {
    std::string id;
    int savedTVL = 0;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
        v("savedTVL", r.savedTVL);
    }
    bool operator==(const SettledJackpotData&) const = default;
};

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
    /// A TVL jackpot won on the wheel and neither claimed nor kept yet, and its id.
    int wonJackpot = 0;
    std::string wonJackpotId;
    /// The payment journal (records older than it read as an empty one).
    std::vector<TVLPaymentData> payments;
    /// The latest jackpots that left the won slot (older records read as none).
    std::vector<SettledJackpotData> settledJackpots;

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
        v("wonJackpot", r.wonJackpot);
        v("wonJackpotId", r.wonJackpotId);
        v("payments", r.payments);
        v("settledJackpots", r.settledJackpots);
    }
    bool operator==(const PlayerSave&) const = default;
};

}  // namespace game
