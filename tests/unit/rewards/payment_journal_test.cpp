// The payment journal's rules on plain records: what each purpose settles and gives back, what
// is kept, and how a cloud copy is merged with what this phone settled.
#include "game/rewards/payment_journal.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace journal = game::payment_journal;
using game::PlayerSave;
using game::TVLPaymentData;
using platform::DateTime;

const std::string kNoon = DateTime::FromCivil(2026, 12, 24, 12).ToText();
const std::string kDayBefore = DateTime::FromCivil(2026, 12, 23, 9).ToText();
constexpr int kWheelCap = 10;
constexpr int kSavedCap = 3;

PlayerSave Record() {
    PlayerSave r;
    r.coins = 250;
    r.premium = 600;
    r.spins = 4;
    r.savedTVL = 2;
    r.dailyLastClaim = kDayBefore;
    r.lastBreak = kDayBefore;
    return r;
}

TVLPaymentData Payment(const char* purpose, int amount) {
    TVLPaymentData p;
    p.id = journal::NewId();
    p.purpose = purpose;
    p.amount = amount;
    p.time = kNoon;
    p.previousDate = kDayBefore;
    if (std::string(purpose) == journal::kClaim || std::string(purpose) == journal::kWheel)
        p.savedTVL = 2;
    if (std::string(purpose) == journal::kWheel) p.wheelTVL = amount - 2;
    if (std::string(purpose) == journal::kPiggy) {
        p.price = 500;
        p.priceType = 1;
    }
    return p;
}

TEST(PaymentJournalTest, EachPurposeSettlesItsPartAndARefusalGivesExactlyThatBack) {
    struct Case {
        const char* purpose;
        int amount;
        void (*settled)(const PlayerSave&);
    };
    const Case cases[] = {
        {journal::kClaim, 2,
         [](const PlayerSave& r) {
             EXPECT_EQ(r.savedTVL, 0);
             EXPECT_TRUE(r.claimedAccrued);
         }},
        {journal::kWheel, 6,
         [](const PlayerSave& r) {
             EXPECT_EQ(r.savedTVL, 0);
             EXPECT_EQ(r.dailyWheelClaimed, 6);
             EXPECT_EQ(r.hitWheelCapDate, DateTime::MinValue().ToText());
         }},
        {journal::kDaily, 5, [](const PlayerSave& r) { EXPECT_EQ(r.dailyLastClaim, kNoon); }},
        {journal::kPiggy, 25,
         [](const PlayerSave& r) {
             EXPECT_EQ(r.premium, 100);
             EXPECT_EQ(r.lastBreak, kNoon);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose);
        const PlayerSave before = Record();
        PlayerSave record = before;
        const TVLPaymentData p = Payment(c.purpose, c.amount);
        journal::Apply(p, record, kWheelCap);
        c.settled(record);
        EXPECT_EQ(record.coins, 250) << "nothing else moves";
        EXPECT_EQ(record.spins, 4);
        journal::Undo(p, record, kWheelCap, kSavedCap);
        if (std::string(c.purpose) == journal::kWheel) {
            // A refused wheel payment keeps its jackpot as saved TVL, up to the cap.
            EXPECT_EQ(record.savedTVL, kSavedCap);
            record.savedTVL = before.savedTVL;
        }
        EXPECT_EQ(record, before);
    }
}

TEST(PaymentJournalTest, TheWheelCapIsDatedWhenTheDayReachesItExactly) {
    PlayerSave record = Record();
    record.dailyWheelClaimed = 4;
    journal::Apply(Payment(journal::kWheel, 6), record, kWheelCap);
    EXPECT_EQ(record.dailyWheelClaimed, 10);
    EXPECT_EQ(record.hitWheelCapDate, kNoon);
}

TEST(PaymentJournalTest, PruningKeepsPendingPaymentsAndOnlyTheNewestSettledOnes) {
    std::vector<TVLPaymentData> payments;
    TVLPaymentData old = Payment(journal::kDaily, 5);
    old.state = journal::kPaid;
    old.time = DateTime::FromCivil(2026, 10, 1).ToText();
    payments.push_back(old);
    TVLPaymentData stuck = old;
    stuck.id = "stuck";
    stuck.state = journal::kPending;
    payments.push_back(stuck);
    for (size_t i = 0; i < journal::kKeepSettled + 4; ++i) {
        TVLPaymentData p = Payment(journal::kDaily, 5);
        p.id = "recent-" + std::to_string(i);
        p.state = journal::kRefused;
        payments.push_back(p);
    }
    journal::Prune(payments, DateTime::FromCivil(2026, 12, 24, 12));
    ASSERT_EQ(payments.size(), journal::kKeepSettled + 1);
    EXPECT_EQ(payments.front().id, "stuck");
    EXPECT_EQ(payments[1].id, "recent-4");
    EXPECT_EQ(payments.back().id, "recent-" + std::to_string(journal::kKeepSettled + 3));
}

// A cloud copy from before a payment (its write after the payment failed) wins at login, but
// cannot re-open what the payment settled.
TEST(PaymentJournalTest, AStaleCloudCopyCannotReopenASettledPayment) {
    for (const char* purpose :
         {journal::kClaim, journal::kWheel, journal::kDaily, journal::kPiggy}) {
        SCOPED_TRACE(purpose);
        PlayerSave cloud = Record();
        cloud.coins = 5000;  // progress from another phone: the copy still wins
        PlayerSave local = Record();
        TVLPaymentData p = Payment(purpose, 6);
        journal::Apply(p, local, kWheelCap);
        p.state = journal::kPaid;
        local.payments.push_back(p);

        PlayerSave settledCloud = cloud;
        journal::Apply(p, settledCloud, kWheelCap);
        settledCloud.payments.push_back(p);
        const PlayerSave merged =
            journal::MergeCloudCopy(local, local, cloud, kWheelCap, kSavedCap);
        EXPECT_EQ(merged, settledCloud);
        // Merged again (the copy now knows it): nothing is applied twice.
        EXPECT_EQ(journal::MergeCloudCopy(local, local, merged, kWheelCap, kSavedCap), merged);
    }
}

TEST(PaymentJournalTest, ARefusalTheCopyDoesNotKnowIsUndoneOnItOnce) {
    PlayerSave local = Record();
    TVLPaymentData p = Payment(journal::kPiggy, 25);
    journal::Apply(p, local, kWheelCap);
    local.payments.push_back(p);
    const PlayerSave cloud = local;  // written while it was pending
    journal::Undo(p, local, kWheelCap, kSavedCap);
    local.payments[0].state = journal::kRefused;
    const PlayerSave merged = journal::MergeCloudCopy(local, local, cloud, kWheelCap, kSavedCap);
    EXPECT_EQ(merged, local);
    EXPECT_EQ(journal::MergeCloudCopy(local, local, merged, kWheelCap, kSavedCap), local);
}

// What changed here while the copy was read stays: spending by its amount, a spin used, a
// claim made.
TEST(PaymentJournalTest, ChangesMadeWhileTheCopyWasReadAreNotUndoneByIt) {
    const PlayerSave base = Record();
    PlayerSave cloud = Record();
    cloud.coins = 5000;
    cloud.spins = 9;
    PlayerSave local = base;
    local.coins -= 150;  // a shield bought
    local.spins -= 1;    // a spin kicked
    TVLPaymentData claim = Payment(journal::kClaim, 2);
    journal::Apply(claim, local, kWheelCap);
    local.payments.push_back(claim);

    const PlayerSave merged = journal::MergeCloudCopy(base, local, cloud, kWheelCap, kSavedCap);
    EXPECT_EQ(merged.coins, 4850);
    EXPECT_EQ(merged.spins, 8);
    EXPECT_EQ(merged.savedTVL, 0);
    EXPECT_TRUE(merged.claimedAccrued);
    ASSERT_EQ(merged.payments.size(), 1u);
    EXPECT_EQ(merged.payments[0].state, journal::kPending);
}

// The jackpot's fields after each way its won slot was emptied (or not), merged with a stale
// copy written when it was won, or before: the copy neither brings it back nor loses it.
TEST(PaymentJournalTest, AStaleCopyNeitherReturnsASettledJackpotNorLosesAHeldOne) {
    constexpr int kCap = 1000;
    PlayerSave won = Record();
    journal::HoldJackpot(won, 100);
    struct Case {
        const char* name;
        void (*settle)(PlayerSave&);
    };
    const Case cases[] = {
        {"kept",
         [](PlayerSave& r) {
             r.savedTVL += 100;
             journal::EndJackpot(r, 100);
         }},
        {"paid by the wheel's claim",
         [](PlayerSave& r) {
             TVLPaymentData p = Payment(journal::kWheel, 102);
             journal::Apply(p, r, kWheelCap);
             journal::EndJackpot(r, 0);
             p.state = journal::kPaid;
             r.payments.push_back(p);
         }},
        {"refused at the wheel's claim",
         [](PlayerSave& r) {
             TVLPaymentData p = Payment(journal::kWheel, 102);
             journal::Apply(p, r, kWheelCap);
             journal::EndJackpot(r, 0);
             journal::Undo(p, r, kWheelCap, kCap);
             p.state = journal::kRefused;
             r.payments.push_back(p);
         }},
        {"replaced by the consolation", [](PlayerSave& r) { journal::EndJackpot(r, 0); }},
        {"still held", [](PlayerSave&) {}},
    };
    for (const Case& c : cases) {
        for (const PlayerSave& copy : {won, Record()}) {
            SCOPED_TRACE(std::string(c.name) + (copy.wonJackpot ? ", copy of the win" : ""));
            PlayerSave local = won;
            c.settle(local);
            const PlayerSave merged = journal::MergeCloudCopy(local, local, copy, kWheelCap, kCap);
            EXPECT_EQ(merged.wonJackpot, local.wonJackpot);
            EXPECT_EQ(merged.wonJackpotId, local.wonJackpotId);
            EXPECT_EQ(merged.savedTVL, local.savedTVL);
            EXPECT_EQ(merged.claimedAccrued, local.claimedAccrued);
            EXPECT_EQ(journal::MergeCloudCopy(local, local, merged, kWheelCap, kCap), merged);
        }
    }
}

// The same jackpot on two phones (its won slot went to the other with the cloud copy) is kept
// once, whichever phone keeps it first and whenever the other hears of it.
TEST(PaymentJournalTest, AJackpotOnTwoPhonesIsKeptOnce) {
    constexpr int kCap = 1000;
    PlayerSave won = Record();
    journal::HoldJackpot(won, 100);
    auto keep = [](PlayerSave r) {
        r.savedTVL += 100;
        journal::EndJackpot(r, 100);
        return r;
    };
    const PlayerSave other = keep(won);  // kept at the other phone's start, its copy written
    const PlayerSave here = keep(won);
    // Kept here too before the login's load, or while it was on its way.
    EXPECT_EQ(journal::MergeCloudCopy(here, here, other, kWheelCap, kCap).savedTVL, 102);
    EXPECT_EQ(journal::MergeCloudCopy(won, here, other, kWheelCap, kCap).savedTVL, 102);
    // Still on its dialog here: the won slot empties, so keeping it later adds nothing.
    const PlayerSave merged = journal::MergeCloudCopy(won, won, other, kWheelCap, kCap);
    EXPECT_EQ(merged.wonJackpot, 0);
    EXPECT_EQ(merged.savedTVL, 102);

    // Two jackpots cut off on two phones: the one held here stays, the copy's is kept.
    PlayerSave elsewhere = Record();
    journal::HoldJackpot(elsewhere, 40);
    const PlayerSave both = journal::MergeCloudCopy(won, won, elsewhere, kWheelCap, kCap);
    EXPECT_EQ(both.wonJackpotId, won.wonJackpotId);
    EXPECT_EQ(both.savedTVL, 42);
    EXPECT_EQ(journal::MergeCloudCopy(won, won, both, kWheelCap, kCap), both);
}

// Kept at a start, then paid out with the saved TVL by a claim; the login then reads a copy
// from before both (a late cloud write): the claim took the kept jackpot, nothing stays saved.
TEST(PaymentJournalTest, AJackpotKeptAndThenClaimedStaysPaidOnAStaleCopy) {
    PlayerSave copy = Record();
    journal::HoldJackpot(copy, 100);
    PlayerSave local = copy;
    local.savedTVL += 100;
    journal::EndJackpot(local, 100);
    TVLPaymentData claim = Payment(journal::kClaim, 102);
    claim.savedTVL = 102;
    journal::Apply(claim, local, kWheelCap);
    claim.state = journal::kUnconfirmed;
    local.payments.push_back(claim);
    const PlayerSave merged = journal::MergeCloudCopy(local, local, copy, kWheelCap, 1000);
    EXPECT_EQ(merged.savedTVL, 0);
    EXPECT_TRUE(merged.claimedAccrued);
    EXPECT_EQ(merged.wonJackpot, 0);
    EXPECT_EQ(journal::MergeCloudCopy(local, local, merged, kWheelCap, 1000), merged);
}

TEST(PaymentJournalTest, IdsDoNotRepeat) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) ids.insert(journal::NewId());
    EXPECT_EQ(ids.size(), 1000u);
}

}  // namespace
