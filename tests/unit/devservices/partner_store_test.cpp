// The partner store on its own: what thousands of payments leave on disk.
#include "devservices/partner_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Payments from several threads with reads in between, as the service's workers make
// them: the write-ahead log is checkpointed and cut back, never growing with the ledger.
TEST(PartnerStore, TheWriteAheadLogStaysBoundedUnderPayments) {
    testing_support::TempFolder folder;
    const auto file = folder.Path() / "partner.sqlite";
    std::string error;
    auto store = devservices::PartnerStore::Open(file, &error);
    ASSERT_TRUE(store) << error;
    store->SetPool(1e9);
    const std::string account = store->LinkDevice("PHONE-1", {});
    constexpr int kThreads = 4, kPaymentsEach = 600;
    std::vector<std::thread> threads;
    uintmax_t largest = 0;
    std::mutex mutex;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPaymentsEach; ++i) {
                double balance = 0;
                EXPECT_EQ(store->Pay(account, 1, &balance),
                          devservices::PartnerStore::PayResult::Paid);
                store->Pool();
                std::error_code ec;
                const uintmax_t size = std::filesystem::file_size(file.string() + "-wal", ec);
                std::lock_guard lock(mutex);
                if (!ec) largest = std::max(largest, size);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(store->ListLedger().size(), static_cast<size_t>(kThreads * kPaymentsEach));
    // Checkpoints run every 1000 pages (4 MB); payments write a few pages each, so a log that
    // is never reset passes 8 MB long before the last of them.
    EXPECT_LT(largest, 8u << 20) << "the log grew with the ledger";
}

}  // namespace
