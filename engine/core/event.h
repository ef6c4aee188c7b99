#pragma once
// Multicast notifications. Only the owner named in the event's type raises it; anyone may
// listen through its Sink and holds the connection:
//
//   // in the owner:     engine::Event<Shop, int> sold;  ...  sold.Raise(5);
//   // in a listener:    engine::ScopedConnection c = shop.sold.Sink().Connect(f);
//   // in a component:   Listen(shop->sold, [this](int n) { Show(n); });
//
// A ScopedConnection disconnects when it goes out of scope; Component::Listen keeps it on the
// component and drops it when the component is disabled or destroyed. Either is safe after
// the event itself is gone (its owner destroyed first): disconnecting then does nothing.
//
// Rules while an event is being raised:
//  - a listener disconnected during the raise (by itself or by another listener) is not
//    called afterwards in that raise; one already called is not called again;
//  - a listener connected during the raise is first called by the next raise;
//  - a listener may disconnect itself, and raise the event again, safely.
// A listener may also be tied to a lifetime token: once the token has expired the listener
// is skipped and dropped, so a destroyed component is never called.
//
// Connecting and disconnecting cost O(1) (amortized): disconnected listeners are swept in one
// pass once they outnumber the live ones.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/block_pool.h"

namespace engine {

namespace event_impl {

struct Slot {
    virtual ~Slot() = default;
    /// Lets go of the handler (and what it captured).
    virtual void Release() = 0;
    virtual std::shared_ptr<Slot> Clone() const = 0;
    std::weak_ptr<const void> lifetime;
    bool tied = false;
    bool connected = true;
};

/// The listener list, shared by the event and (weakly) by its connections.
class Core {
public:
    void Add(std::shared_ptr<Slot> slot) { slots_.push_back(std::move(slot)); }
    void Disconnect(Slot& slot) {
        if (!slot.connected) return;
        slot.connected = false;
        ++dead_;
        if (raising_ == 0) slot.Release();
        Sweep();
    }
    void DisconnectAll() {
        // Held like a raise, so that no sweep runs while the list is walked.
        ++raising_;
        for (auto& s : slots_) Disconnect(*s);
        EndRaise();
    }
    /// True when the slot may be called now; drops it when its lifetime has expired.
    bool Callable(Slot& slot) {
        if (!slot.connected) return false;
        if (slot.tied && slot.lifetime.expired()) {
            Disconnect(slot);
            return false;
        }
        return true;
    }
    size_t LiveCount() const {
        size_t n = 0;
        for (const auto& s : slots_) n += s->connected && !(s->tied && s->lifetime.expired());
        return n;
    }
    /// A new list with copies of the connected listeners.
    std::shared_ptr<Core> Copy() const {
        auto copy = std::make_shared<Core>();
        for (const auto& s : slots_) {
            if (s->connected) copy->Add(s->Clone());
        }
        return copy;
    }

    const std::vector<std::shared_ptr<Slot>>& Slots() const { return slots_; }
    void BeginRaise() { ++raising_; }
    void EndRaise() {
        // A raise visits every listener anyway, so sweeping after it costs nothing more.
        if (--raising_ == 0 && dead_ > 0) SweepNow();
    }

private:
    void Sweep() {
        if (raising_ == 0 && dead_ * 2 > slots_.size()) SweepNow();
    }
    void SweepNow() {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) {
            if (s->connected) return false;
            s->Release();
            return true;
        });
        dead_ = 0;
    }

    std::vector<std::shared_ptr<Slot>> slots_;
    size_t dead_ = 0;
    int raising_ = 0;
};

/// A handle to one listener. Copyable; it does not disconnect by itself.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<Core> core, std::weak_ptr<Slot> slot)
        : core_(std::move(core)), slot_(std::move(slot)) {}

    void Disconnect() {
        auto core = core_.lock();
        auto slot = slot_.lock();
        if (core && slot) core->Disconnect(*slot);
        core_.reset();
        slot_.reset();
    }
    /// False once disconnected, or once the event is gone.
    bool Connected() const {
        auto slot = slot_.lock();
        return slot && slot->connected && !core_.expired();
    }

private:
    std::weak_ptr<Core> core_;
    std::weak_ptr<Slot> slot_;
};

/// The listeners of one signature, and the raise that calls them.
template <class... Args>
class List {
public:
    using Handler = std::function<void(Args...)>;

    List() = default;
    /// A copy starts with copies of the listeners; connections made to the original do not
    /// reach them (as with a value that carries its delegates).
    List(const List& other) : core_(other.core_->Copy()) {}
    List& operator=(const List& other) {
        if (this != &other) {
            core_->DisconnectAll();
            core_ = other.core_->Copy();
        }
        return *this;
    }
    ~List() { core_->DisconnectAll(); }

    Connection Add(Handler handler, std::weak_ptr<const void> lifetime, bool tied) {
        auto slot = std::allocate_shared<TypedSlot>(PoolAllocator<TypedSlot>{});
        slot->handler = std::move(handler);
        slot->lifetime = std::move(lifetime);
        slot->tied = tied;
        core_->Add(slot);
        return Connection(core_, slot);
    }

    void Raise(Args... args) {
        // Held for the raise: a listener may destroy the event's owner.
        std::shared_ptr<Core> core = core_;
        core->BeginRaise();
        // Listeners connected during the raise sit past `count` and wait for the next one.
        const size_t count = core->Slots().size();
        for (size_t i = 0; i < count; ++i) {
            // Slots are neither freed nor released while a raise runs.
            Slot* slot = core->Slots()[i].get();
            if (!core->Callable(*slot)) continue;
            static_cast<TypedSlot*>(slot)->handler(args...);
        }
        core->EndRaise();
    }

    size_t ListenerCount() const { return core_->LiveCount(); }
    void Clear() { core_->DisconnectAll(); }

private:
    struct TypedSlot final : Slot {
        Handler handler;
        void Release() override { handler = nullptr; }
        std::shared_ptr<Slot> Clone() const override {
            return std::allocate_shared<TypedSlot>(PoolAllocator<TypedSlot>{}, *this);
        }
    };

    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace event_impl

/// A connection that disconnects when it is destroyed or assigned over: the one way to hold
/// a listener.
class [[nodiscard]] ScopedConnection {
public:
    ScopedConnection() = default;
    explicit ScopedConnection(event_impl::Connection c) : connection_(std::move(c)) {}
    ScopedConnection(ScopedConnection&& other) noexcept
        : connection_(std::exchange(other.connection_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            connection_.Disconnect();
            connection_ = std::exchange(other.connection_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { connection_.Disconnect(); }

    void Disconnect() { connection_.Disconnect(); }
    bool Connected() const { return connection_.Connected(); }
    explicit operator bool() const { return Connected(); }

private:
    event_impl::Connection connection_;
};

/// The listening side of an event: connect, but not raise.
template <class... Args>
class Sink {
public:
    using Handler = std::function<void(Args...)>;

    explicit Sink(event_impl::List<Args...>& list) : list_(&list) {}

    ScopedConnection Connect(Handler handler) {
        return ScopedConnection(list_->Add(std::move(handler), {}, false));
    }
    /// The listener is also dropped once `lifetime` has expired.
    ScopedConnection Connect(Handler handler, std::weak_ptr<const void> lifetime) {
        return ScopedConnection(list_->Add(std::move(handler), std::move(lifetime), true));
    }

private:
    event_impl::List<Args...>* list_;
};

/// An event `Owner` raises with `Args`. The owner may be incomplete where the event is
/// declared (a member of the owner itself).
template <class Owner, class... Args>
class Event {
public:
    engine::Sink<Args...> Sink() { return engine::Sink<Args...>(list_); }

    size_t ListenerCount() const { return list_.ListenerCount(); }
    bool HasListeners() const { return ListenerCount() > 0; }

private:
    friend Owner;
    void Raise(Args... args) { list_.Raise(args...); }
    void Clear() { list_.Clear(); }

    event_impl::List<Args...> list_;
};

}  // namespace engine
