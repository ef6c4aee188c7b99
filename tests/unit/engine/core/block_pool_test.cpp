// The block pool that scene objects, components and routines are made from.
#include "engine/core/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(BlockPoolTest, FreedBlocksAreReusedBySizeAndNeverOverlapLiveOnes) {
    engine::BlockPool pool;
    struct Case {
        size_t size;
        size_t rounded;  ///< the block size it shares a list with
    };
    for (const Case c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{200, 208},
                         Case{engine::BlockPool::kLargest, engine::BlockPool::kLargest}}) {
        SCOPED_TRACE(c.size);
        // Enough blocks to span chunks; each is filled, and must keep its bytes.
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 300; ++i) {
            auto* b = static_cast<unsigned char*>(pool.Allocate(c.size));
            std::memset(b, i & 0xFF, c.size);
            blocks.push_back(b);
        }
        std::set<uintptr_t> starts;
        for (auto* b : blocks) starts.insert(reinterpret_cast<uintptr_t>(b));
        ASSERT_EQ(starts.size(), blocks.size());
        for (auto it = std::next(starts.begin()); it != starts.end(); ++it)
            EXPECT_GE(*it - *std::prev(it), c.rounded);  // no block runs into the next
        for (size_t i = 0; i < blocks.size(); ++i)
            ASSERT_EQ(blocks[i][c.size - 1], static_cast<unsigned char>(i & 0xFF));
        // The last freed comes back first, to whatever size shares its list.
        pool.Free(blocks[7], c.size);
        EXPECT_EQ(pool.Allocate(c.rounded - 15), blocks[7]);
    }
}

TEST(BlockPoolTest, LargeRequestsGoToTheHeapAndCarveNoChunk) {
    engine::BlockPool pool;
    void* big = pool.Allocate(engine::BlockPool::kLargest + 1);
    std::memset(big, 1, engine::BlockPool::kLargest + 1);
    EXPECT_EQ(pool.ChunkCount(), 0u);
    pool.Free(big, engine::BlockPool::kLargest + 1);
    void* small = pool.Allocate(24);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    pool.Free(small, 24);
    EXPECT_EQ(pool.Allocate(24), small);
    EXPECT_EQ(pool.ChunkCount(), 1u);
}

}  // namespace
