#pragma once
// Multicast notifications. The owner keeps the Event and raises it; listeners connect
// through its Sink and hold the connection:
//
//   // in the owner:     engine::Event<int> changed;  ...  changed.Raise(5);
//   // in a listener:    engine::ScopedConnection c = owner.changed.Sink().Connect(f);
//   // in a component:   Listen(manager->changed, [this](int n) { Show(n); });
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
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/block_pool.h"

namespace engine {

/// Identifies one subscription; 0 is never handed out.
using EventToken = uint64_t;

namespace event_impl {

struct Slot {
    virtual ~Slot() = default;
    /// Lets go of the handler (and what it captured).
    virtual void Release() = 0;
    virtual std::shared_ptr<Slot> Clone() const = 0;
    EventToken token = 0;
    std::weak_ptr<const void> lifetime;
    bool tied = false;
    bool connected = true;
};

/// The listener list, shared by the event and (weakly) by its connections.
class Core {
public:
    void Add(std::shared_ptr<Slot> slot) {
        byToken_.emplace(slot->token, slot.get());
        slots_.push_back(std::move(slot));
    }
    void Disconnect(Slot& slot) {
        if (!slot.connected) return;
        slot.connected = false;
        byToken_.erase(slot.token);
        ++dead_;
        if (raising_ == 0) slot.Release();
        Sweep();
    }
    void Disconnect(EventToken token) {
        if (auto it = byToken_.find(token); it != byToken_.end()) Disconnect(*it->second);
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
    EventToken NextToken() { return ++lastToken_; }
    /// A new list with copies of the connected listeners, under the same tokens.
    std::shared_ptr<Core> Copy() const {
        auto copy = std::make_shared<Core>();
        for (const auto& s : slots_) {
            if (s->connected) copy->Add(s->Clone());
        }
        copy->lastToken_ = lastToken_;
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
    std::unordered_map<EventToken, Slot*, std::hash<EventToken>, std::equal_to<EventToken>,
                       PoolAllocator<std::pair<const EventToken, Slot*>>>
        byToken_;
    size_t dead_ = 0;
    int raising_ = 0;
    EventToken lastToken_ = 0;
};

}  // namespace event_impl

/// A handle to one listener. Copyable; it does not disconnect by itself.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<event_impl::Core> core, std::weak_ptr<event_impl::Slot> slot)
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
    explicit operator bool() const { return Connected(); }

private:
    std::weak_ptr<event_impl::Core> core_;
    std::weak_ptr<event_impl::Slot> slot_;
};

/// A connection that disconnects when it is destroyed or assigned over.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : connection_(std::move(c)) {}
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
    Connection connection_;
};

template <class... Args>
class Event;

/// The listening side of an event: connect and disconnect, but not raise.
template <class... Args>
class Sink {
public:
    using Handler = std::function<void(Args...)>;

    explicit Sink(Event<Args...>& event) : event_(&event) {}

    [[nodiscard]] Connection Connect(Handler handler) {
        return Connection(event_->core_, event_->Add(std::move(handler), {}, false));
    }
    /// The listener is also dropped once `lifetime` has expired.
    [[nodiscard]] Connection Connect(Handler handler, std::weak_ptr<const void> lifetime) {
        return Connection(event_->core_,
                          event_->Add(std::move(handler), std::move(lifetime), true));
    }

private:
    Event<Args...>* event_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    /// A copy starts with copies of the listeners; connections made to the original do not
    /// reach them (as with a value that carries its delegates).
    Event(const Event& other) : core_(other.core_->Copy()) {}
    Event& operator=(const Event& other) {
        if (this != &other) {
            core_->DisconnectAll();
            core_ = other.core_->Copy();
        }
        return *this;
    }
    ~Event() { core_->DisconnectAll(); }

    engine::Sink<Args...> Sink() { return engine::Sink<Args...>(*this); }

    /// Token-style listening, for callers that keep the token and unsubscribe by hand.
    EventToken Subscribe(Handler handler) { return Add(std::move(handler), {}, false)->token; }
    /// The listener is dropped once `lifetime` has expired.
    EventToken Subscribe(Handler handler, std::weak_ptr<const void> lifetime) {
        return Add(std::move(handler), std::move(lifetime), true)->token;
    }
    /// Removes a subscription; unknown or already removed tokens are ignored.
    void Unsubscribe(EventToken token) { core_->Disconnect(token); }

    void Raise(Args... args) {
        // Held for the raise: a listener may destroy the event's owner.
        std::shared_ptr<event_impl::Core> core = core_;
        core->BeginRaise();
        // Listeners connected during the raise sit past `count` and wait for the next one.
        const size_t count = core->Slots().size();
        for (size_t i = 0; i < count; ++i) {
            // Slots are neither freed nor released while a raise runs.
            event_impl::Slot* slot = core->Slots()[i].get();
            if (!core->Callable(*slot)) continue;
            static_cast<TypedSlot*>(slot)->handler(args...);
        }
        core->EndRaise();
    }

    size_t ListenerCount() const { return core_->LiveCount(); }
    bool HasListeners() const { return ListenerCount() > 0; }
    void Clear() { core_->DisconnectAll(); }

private:
    friend class engine::Sink<Args...>;
    struct TypedSlot final : event_impl::Slot {
        Handler handler;
        void Release() override { handler = nullptr; }
        std::shared_ptr<event_impl::Slot> Clone() const override {
            return std::allocate_shared<TypedSlot>(PoolAllocator<TypedSlot>{}, *this);
        }
    };

    std::shared_ptr<event_impl::Slot> Add(Handler handler, std::weak_ptr<const void> lifetime,
                                          bool tied) {
        auto slot = std::allocate_shared<TypedSlot>(PoolAllocator<TypedSlot>{});
        slot->token = core_->NextToken();
        slot->handler = std::move(handler);
        slot->lifetime = std::move(lifetime);
        slot->tied = tied;
        core_->Add(slot);
        return slot;
    }

    std::shared_ptr<event_impl::Core> core_ = std::make_shared<event_impl::Core>();
};

}  // namespace engine
