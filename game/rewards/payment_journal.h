#pragma once
// The payment journal in the player record: what each TVL payment settled, so that it can be
// undone exactly once on a sure refusal, and so that a cloud copy which does not know it cannot
// re-open it. Plain functions over the record; the TVL manager runs the payments.
//
// What each purpose settles when it is asked (and gives back on a refusal):
//   claim     the saved TVL is paid out (zeroed, marked claimed)
//   wheel     the saved TVL with it, and the jackpot counts towards the day's wheel cap
//             (on a refusal the jackpot becomes saved TVL, as a failed wheel payment always did)
//   daily     the day's reward is claimed (`dailyLastClaim`)
//   piggyBank the bank's price is spent and the bank broken for the day (`lastBreak`)
#include <string>
#include <vector>

#include "game/foundations/player_save.h"
#include "platform/date_time.h"

namespace game::payment_journal {

inline constexpr const char* kPending = "pending";
inline constexpr const char* kPaid = "paid";
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kUnconfirmed = "unconfirmed";

inline constexpr const char* kClaim = "claim";
inline constexpr const char* kWheel = "wheel";
inline constexpr const char* kDaily = "daily";
inline constexpr const char* kPiggy = "piggyBank";

/// Settled payments are kept this long (a stale cloud copy older than this is not expected)...
inline constexpr double kKeepDays = 30;
/// ...and at most this many of them.
inline constexpr size_t kKeepSettled = 16;

/// A fresh id, unique across phones and runs.
std::string NewId();
TVLPaymentData* Find(std::vector<TVLPaymentData>& payments, const std::string& id);
const TVLPaymentData* Find(const std::vector<TVLPaymentData>& payments, const std::string& id);
/// Whether the game's books count it as paid (pending, paid and unconfirmed all do).
bool CountsAsPaid(const TVLPaymentData& payment);

/// Writes what `payment` settles into `record` (`wheelCap`: the day's wheel TVL limit).
void Apply(const TVLPaymentData& payment, PlayerSave& record, int wheelCap);
/// Gives it back: the exact opposite of Apply (refunds are not scaled by any multiplier).
/// A refused wheel jackpot becomes saved TVL, up to `savedTVLCap`.
void Undo(const TVLPaymentData& payment, PlayerSave& record, int wheelCap, int savedTVLCap);

/// At most this many settled jackpots are remembered (a day's wheel cap allows a few).
inline constexpr size_t kKeepJackpots = 16;

/// Puts a jackpot just won into the record's won slot, under a fresh id.
void HoldJackpot(PlayerSave& record, int amount);
/// Empties the won slot and remembers the jackpot as settled; `savedTVL` is what it became.
void EndJackpot(PlayerSave& record, int savedTVL);

/// Drops settled payments beyond the keeping rules; pending ones always stay.
void Prune(std::vector<TVLPaymentData>& payments, platform::DateTime now);

/// The cloud copy that is to replace the local record, with nothing this phone settled undone.
/// `base` is the local record as it was when the copy was asked for, `local` as it is now:
///  - payments `base` knew that the copy does not are replayed on it; a refusal it does not
///    know is undone on it, once;
///  - what changed here while the copy was on its way is kept: balances, spins and counters
///    by their change, other fields by their new value, payments by their state;
///  - of the settlement dates (the daily claim, the bank break, the wheel cap) the later stands;
///  - a jackpot settled on either side is not held: one kept here that the copy does not know
///    is saved TVL on it too; one held here stays held, and one the copy holds besides is kept
///    as saved TVL.
PlayerSave MergeCloudCopy(const PlayerSave& base, const PlayerSave& local, PlayerSave cloud,
                          int wheelCap, int savedTVLCap);

}  // namespace game::payment_journal
