#pragma once
// Small fixed-size blocks carved from large chunks, for what a scene makes and frees by the
// thousand (objects, components, routines and their lifetime tokens). Freeing a block pushes
// it on its size's list: no neighbours are merged, as the system heap does, and objects made
// together sit together in memory, so tearing down 10,000 objects costs each what 1,000 do.
//
// Each thread has its own lists; a chunk is never given back, so a block freed on another
// thread than the one that made it is simply reused there. Under AddressSanitizer blocks come
// from the ordinary heap, so that its use-after-free checks still see every object.
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GALERUN_HAS_ASAN 1
#endif
#endif
#ifndef GALERUN_HAS_ASAN
#define GALERUN_HAS_ASAN 0
#endif

namespace engine {

class BlockPool {
public:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kLargest = 1024;  ///< larger requests go to the system heap
#if defined(__SANITIZE_ADDRESS__) || GALERUN_HAS_ASAN
    static constexpr bool kPooled = false;
#else
    static constexpr bool kPooled = true;
#endif

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Allocate(size_t size);
    /// `size` must be the size the block was allocated with.
    void Free(void* block, size_t size) noexcept;
    /// Chunks this pool carved so far (for tests).
    size_t ChunkCount() const {
        return chunks_;
    }

    /// The calling thread's pool (the system heap when pooling is off).
    static void* Take(size_t size);
    static void Give(void* block, size_t size) noexcept;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        FreeBlock* free = nullptr;
        char* next = nullptr;  ///< the unused rest of the newest chunk
        char* end = nullptr;
    };
    static size_t ClassOf(size_t size) {
        return (size + kGranule - 1) / kGranule - 1;
    }
    void Refill(SizeClass& c, size_t blockSize);

    SizeClass classes_[kLargest / kGranule];
    size_t chunks_ = 0;
};

/// A standard allocator over the thread's block pool (shared pointers' control blocks, map
/// nodes).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(BlockPool::Take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BlockPool::Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
