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
        record.wonJackpot = 0;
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
    for (const TVLPaymentData& known : base.payments) {
        TVLPaymentData* copy = Find(cloud.payments, known.id);
        if (!copy) {
            if (CountsAsPaid(known)) Apply(known, cloud, wheelCap);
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
        cloud.wonJackpot = Moved(cloud.wonJackpot, base.wonJackpot, local.wonJackpot);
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
    return cloud;
}

}  // namespace game::payment_journal
