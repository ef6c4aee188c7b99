#include "game/rewards/payment_journal.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>

namespace game::payment_journal {
namespace {

int Rank(const std::string& state) {
    if (state == kPaid || state == kRefused) return 2;
    if (state == kUnconfirmed) return 1;
    return 0;
}

int& Balance(PlayerSave& record, int priceType) {
    return priceType == 1 ? record.premium : record.coins;
}

// The later of two date texts; text that does not read loses to text that does.
std::string Later(const std::string& a, const std::string& b) {
    const auto da = platform::DateTime::Parse(a);
    const auto db = platform::DateTime::Parse(b);
    if (!db) return a;
    if (!da) return b;
    return *db > *da ? b : a;
}

int Moved(int cloud, int base, int local) {
    return std::max(0, cloud + (local - base));
}

template <class T>
void KeepLocalChange(T& cloud, const T& base, const T& local) {
    if (local != base) cloud = local;
}

bool Knows(const PlayerSave& record, const std::string& jackpotId) {
    return std::any_of(record.settledJackpots.begin(), record.settledJackpots.end(),
                       [&](const SettledJackpotData& j) { return j.id == jackpotId; });
}

// Adds a kept jackpot to the saved TVL, as the TVL manager does (capped, claimable again);
// returns what it added.
int KeepAsSavedTVL(PlayerSave& record, int amount, int savedTVLCap, const std::string& expiry) {
    if (amount <= 0) return 0;
    if (record.claimedAccrued) record.savedTVL = 0;
    const int before = record.savedTVL;
    record.savedTVL = std::min(record.savedTVL + amount, std::max(savedTVLCap, amount));
    record.claimedAccrued = false;
    record.accruedExpiry = Later(record.accruedExpiry, expiry);
    return record.savedTVL - before;
}

void PruneJackpots(std::vector<SettledJackpotData>& jackpots) {
    if (jackpots.size() > kKeepJackpots)
        jackpots.erase(jackpots.begin(), jackpots.end() - kKeepJackpots);
}

// The won slot and the settled jackpots of the copy that is to replace `local`: a jackpot is
// held on the merged record only if neither side has settled it, and settled once.
// Settled here before the copy was asked for: one kept is saved TVL the copy lacks. Replayed
// before the payments, which a kept jackpot precedes (a claim may have paid it out).
void ReplayKeptJackpots(const PlayerSave& base, PlayerSave& cloud, int savedTVLCap) {
    for (const SettledJackpotData& j : base.settledJackpots) {
        if (Knows(cloud, j.id)) continue;
        KeepAsSavedTVL(cloud, j.savedTVL, savedTVLCap, base.accruedExpiry);
        cloud.settledJackpots.push_back(j);
    }
}

void MergeJackpots(const PlayerSave& base, const PlayerSave& local, PlayerSave& cloud,
                   int savedTVLCap) {
    // Settled here while the copy was on its way: its saved TVL came with the saved TVL's
    // change, unless the copy has it already (another phone kept the same jackpot).
    for (const SettledJackpotData& j : local.settledJackpots) {
        if (Knows(base, j.id)) continue;
        if (Knows(cloud, j.id)) {
            cloud.savedTVL = std::max(0, cloud.savedTVL - j.savedTVL);
        } else {
            cloud.settledJackpots.push_back(j);
        }
    }
    auto holds = [&](const PlayerSave& r) {
        return r.wonJackpot > 0 && !Knows(cloud, r.wonJackpotId);
    };
    const bool here = holds(local), there = holds(cloud);
    if (here && there && local.wonJackpotId != cloud.wonJackpotId) {
        // Two jackpots cut off on two phones: the copy's is kept, as a cut-off jackpot is.
        const int kept = KeepAsSavedTVL(cloud, cloud.wonJackpot, savedTVLCap, local.accruedExpiry);
        cloud.settledJackpots.push_back({cloud.wonJackpotId, kept});
    }
    if (here) {
        cloud.wonJackpot = local.wonJackpot;
        cloud.wonJackpotId = local.wonJackpotId;
    } else if (!there) {
        cloud.wonJackpot = 0;
        cloud.wonJackpotId.clear();
    }
    PruneJackpots(cloud.settledJackpots);
}

}  // namespace

std::string NewId() {
    static std::atomic<std::uint32_t> counter{0};
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }();
    std::mt19937_64 mix(seed + counter.fetch_add(1));
    return fmt::format("{:016x}", mix());
}

TVLPaymentData* Find(std::vector<TVLPaymentData>& payments, const std::string& id) {
    const auto it = std::find_if(payments.begin(), payments.end(),
                                 [&](const TVLPaymentData& p) { return p.id == id; });
    return it == payments.end() ? nullptr : &*it;
}

const TVLPaymentData* Find(const std::vector<TVLPaymentData>& payments, const std::string& id) {
    return Find(const_cast<std::vector<TVLPaymentData>&>(payments), id);
}

void HoldJackpot(PlayerSave& record, int amount) {
    record.wonJackpot = amount;
    record.wonJackpotId = NewId();
}

void EndJackpot(PlayerSave& record, int savedTVL) {
    if (record.wonJackpot == 0 && record.wonJackpotId.empty()) return;
    record.settledJackpots.push_back({record.wonJackpotId, savedTVL});
    PruneJackpots(record.settledJackpots);
    record.wonJackpot = 0;
    record.wonJackpotId.clear();
}

bool CountsAsPaid(const TVLPaymentData& payment) {
    return payment.state != kRefused;
}

void Apply(const TVLPaymentData& p, PlayerSave& record, int wheelCap) {
    if (p.purpose == kClaim || p.purpose == kWheel) {
        record.savedTVL = std::max(0, record.savedTVL - p.savedTVL);
        // Saved TVL this payment did not cover (added elsewhere meanwhile) stays claimable.
        if (record.savedTVL == 0) record.claimedAccrued = true;
    }
    if (p.purpose == kWheel) {
        record.dailyWheelClaimed += p.amount;
        if (record.dailyWheelClaimed >= wheelCap) record.hitWheelCapDate = p.time;
    } else if (p.purpose == kDaily) {
        record.dailyLastClaim = Later(record.dailyLastClaim, p.time);
    } else if (p.purpose == kPiggy) {
        record.lastBreak = Later(record.lastBreak, p.time);
        int& balance = Balance(record, p.priceType);
        balance = std::max(0, balance - p.price);
    }
}

void Undo(const TVLPaymentData& p, PlayerSave& record, int wheelCap, int savedTVLCap) {
    if (p.purpose == kClaim || p.purpose == kWheel) {
        const int back = p.savedTVL + (p.purpose == kWheel ? p.wheelTVL : 0);
        if (back > 0) {
            record.savedTVL = std::min(record.savedTVL + back, std::max(savedTVLCap, p.savedTVL));
            record.claimedAccrued = false;
        }
    }
    if (p.purpose == kWheel) {
        record.dailyWheelClaimed = std::max(0, record.dailyWheelClaimed - p.amount);
        if (record.dailyWheelClaimed < wheelCap && record.hitWheelCapDate == p.time)
            record.hitWheelCapDate = platform::DateTime::MinValue().ToText();
    } else if (p.purpose == kDaily) {
        record.dailyLastClaim = p.previousDate;
    } else if (p.purpose == kPiggy) {
        record.lastBreak = p.previousDate;
        Balance(record, p.priceType) += p.price;
    }
}

void Prune(std::vector<TVLPaymentData>& payments, platform::DateTime now) {
    const platform::DateTime oldest = now.AddDays(-kKeepDays);
    std::erase_if(payments, [&](const TVLPaymentData& p) {
        if (p.state == kPending) return false;
        const auto time = platform::DateTime::Parse(p.time);
        return time && *time < oldest;
    });
    // The journal is in the order of asking: the oldest settled ones go first.
    size_t settled = std::count_if(payments.begin(), payments.end(),
                                   [](const TVLPaymentData& p) { return p.state != kPending; });
    std::erase_if(payments, [&](const TVLPaymentData& p) {
        if (settled <= kKeepSettled || p.state == kPending) return false;
        --settled;
        return true;
    });
}

PlayerSave MergeCloudCopy(const PlayerSave& base, const PlayerSave& local, PlayerSave cloud,
                          int wheelCap, int savedTVLCap) {
    ReplayKeptJackpots(base, cloud, savedTVLCap);
    for (const TVLPaymentData& known : base.payments) {
        TVLPaymentData* copy = Find(cloud.payments, known.id);
        if (!copy) {
            if (CountsAsPaid(known)) {
                Apply(known, cloud, wheelCap);
            } else if (known.purpose == kWheel) {
                // Refused, it left its jackpot as saved TVL.
                Apply(known, cloud, wheelCap);
                Undo(known, cloud, wheelCap, savedTVLCap);
            }
            cloud.payments.push_back(known);
        } else if (Rank(known.state) > Rank(copy->state)) {
            if (known.state == kRefused && copy->state != kRefused)
                Undo(*copy, cloud, wheelCap, savedTVLCap);
            copy->state = known.state;
        }
    }
    if (local != base) {
        cloud.coins = Moved(cloud.coins, base.coins, local.coins);
        cloud.premium = Moved(cloud.premium, base.premium, local.premium);
        cloud.spins = Moved(cloud.spins, base.spins, local.spins);
        cloud.savedTVL = Moved(cloud.savedTVL, base.savedTVL, local.savedTVL);
        cloud.dailyWheelClaimed =
            Moved(cloud.dailyWheelClaimed, base.dailyWheelClaimed, local.dailyWheelClaimed);
        KeepLocalChange(cloud.lastSpin, base.lastSpin, local.lastSpin);
        KeepLocalChange(cloud.lastBreak, base.lastBreak, local.lastBreak);
        KeepLocalChange(cloud.hitWheelCapDate, base.hitWheelCapDate, local.hitWheelCapDate);
        KeepLocalChange(cloud.dailyLastClaim, base.dailyLastClaim, local.dailyLastClaim);
        KeepLocalChange(cloud.accruedExpiry, base.accruedExpiry, local.accruedExpiry);
        KeepLocalChange(cloud.claimedAccrued, base.claimedAccrued, local.claimedAccrued);
        // Their effects came with the changes above; only their states are left to take.
        for (const TVLPaymentData& now : local.payments) {
            TVLPaymentData* copy = Find(cloud.payments, now.id);
            if (!copy) {
                cloud.payments.push_back(now);
            } else if (Rank(now.state) > Rank(copy->state)) {
                copy->state = now.state;
            }
        }
    }
    cloud.dailyLastClaim = Later(cloud.dailyLastClaim, local.dailyLastClaim);
    cloud.lastBreak = Later(cloud.lastBreak, local.lastBreak);
    cloud.hitWheelCapDate = Later(cloud.hitWheelCapDate, local.hitWheelCapDate);
    MergeJackpots(base, local, cloud, savedTVLCap);
    return cloud;
}

}  // namespace game::payment_journal
