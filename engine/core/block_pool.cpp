#include "engine/core/block_pool.h"

#include <mutex>
#include <new>
#include <vector>

namespace engine {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

// Every chunk stays listed here for the life of the process: the memory is reachable (no
// leak reported at exit) and stays valid for blocks that outlive the thread that made them.
void KeepChunk(void* chunk) {
    static std::mutex lock;
    static auto* chunks = new std::vector<void*>();
    std::lock_guard<std::mutex> hold(lock);
    chunks->push_back(chunk);
}

}  // namespace

void BlockPool::Refill(SizeClass& c, size_t blockSize) {
    void* chunk = ::operator new(kChunkBytes);
    KeepChunk(chunk);
    ++chunks_;
    c.next = static_cast<char*>(chunk);
    c.end = c.next + kChunkBytes / blockSize * blockSize;
}

void* BlockPool::Allocate(size_t size) {
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    SizeClass& c = classes_[ClassOf(size)];
    if (FreeBlock* block = c.free) {
        c.free = block->next;
        return block;
    }
    const size_t blockSize = (ClassOf(size) + 1) * kGranule;
    if (c.next == c.end) Refill(c, blockSize);
    void* block = c.next;
    c.next += blockSize;
    return block;
}

void BlockPool::Free(void* block, size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator delete(block);
    SizeClass& c = classes_[ClassOf(size)];
    c.free = ::new (block) FreeBlock{c.free};
}

namespace {
// Trivially destructible: blocks freed by other threads' exit handlers still find it.
thread_local BlockPool t_pool;
}  // namespace

void* BlockPool::Take(size_t size) {
    if constexpr (!kPooled) return ::operator new(size);
    return t_pool.Allocate(size);
}

void BlockPool::Give(void* block, size_t size) noexcept {
    if constexpr (!kPooled) return ::operator delete(block);
    t_pool.Free(block, size);
}

}  // namespace engine
