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

TEST(PaymentJournalTest, IdsDoNotRepeat) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) ids.insert(journal::NewId());
    EXPECT_EQ(ids.size(), 1000u);
}

}  // namespace
