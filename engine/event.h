#pragma once
// Multicast notifications. Rules while an event is being raised:
//  - a listener removed during the raise is not called afterwards in that raise;
//  - a listener added during the raise is first called by the next raise;
//  - a listener may unsubscribe itself, and raise the event again, safely.
// A listener may be tied to a lifetime token: once the token has expired the listener
// is skipped and dropped, so a destroyed component is never called.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// Identifies one subscription; 0 is never handed out.
using EventToken = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Subscribe(Handler handler) { return Add(std::move(handler), {}, false); }
    /// The listener is dropped once `lifetime` has expired.
    EventToken Subscribe(Handler handler, std::weak_ptr<const void> lifetime) {
        return Add(std::move(handler), std::move(lifetime), true);
    }

    /// Removes a subscription; unknown or already removed tokens are ignored.
    void Unsubscribe(EventToken token) {
        for (auto& l : listeners_) {
            if (l.token == token) l.removed = true;
        }
        Compact();
    }

    void Raise(Args... args) {
        ++raising_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            if (listeners_[i].removed) continue;
            if (listeners_[i].tied && listeners_[i].lifetime.expired()) {
                listeners_[i].removed = true;
                continue;
            }
            // Copy: the listener may add listeners, which can move the vector.
            Handler handler = listeners_[i].handler;
            handler(args...);
        }
        --raising_;
        Compact();
    }

    size_t ListenerCount() const {
        size_t n = 0;
        for (const auto& l : listeners_) n += !l.removed && !(l.tied && l.lifetime.expired());
        return n;
    }
    bool HasListeners() const { return ListenerCount() > 0; }
    void Clear() {
        for (auto& l : listeners_) l.removed = true;
        Compact();
    }

private:
    struct Listener {
        EventToken token;
        Handler handler;
        std::weak_ptr<const void> lifetime;
        bool tied;
        bool removed;
    };

    EventToken Add(Handler handler, std::weak_ptr<const void> lifetime, bool tied) {
        const EventToken token = ++lastToken_;
        listeners_.push_back({token, std::move(handler), std::move(lifetime), tied, false});
        return token;
    }

    void Compact() {
        if (raising_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
    }

    std::vector<Listener> listeners_;
    EventToken lastToken_ = 0;
    int raising_ = 0;
};

}  // namespace engine
