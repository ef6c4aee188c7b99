#pragma once
// Base of everything that can be destroyed (scene objects, components), and Ref<T>, the
// checkable handle to one: it reads as empty once its target has been destroyed.
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/core/block_pool.h"

namespace engine {

class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Scenes make and free objects and components by the thousand: they come from the pool.
    static void* operator new(std::size_t size) { return BlockPool::Take(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        BlockPool::Give(block, size);
    }

    /// Expires when the object is destroyed; listeners and handles watch it.
    std::weak_ptr<const void> LifeToken() const { return life_; }
    /// False once the object has been destroyed (its memory may already be gone for refs).
    bool IsAlive() const { return life_ != nullptr; }
    /// True between Destroy() and the end of the frame that carries it out.
    bool IsDestroyPending() const { return destroyPending_; }

protected:
    void MarkDestroyed();

private:
    friend class Engine;
    std::shared_ptr<const int> life_ = std::allocate_shared<const int>(PoolAllocator<int>{}, 0);
    bool destroyPending_ = false;
};

/// Objects of a copied tree and their copies, so references inside the tree follow the copy.
using CopyMap = std::unordered_map<const Object*, Object*>;

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) life_ = target->LifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// The target, or nullptr once it has been destroyed (or was never set).
    T* Get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace engine
