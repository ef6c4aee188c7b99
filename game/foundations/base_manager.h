#pragma once
// Base of every manager: one component per manager type, reached from anywhere through
// Instance(). IsShuttingDown() tells that a manager type is going away. Listeners of a
// manager's events need no such guard: they connect with Component::Listen, which lets go
// by itself when the listener is disabled, whether or not the manager is still there:
//
//   void OnEnable() override {
//       if (auto* currency = CurrencyManager::Instance())
//           Listen(currency->UpdatedCurrency, [this] { Refresh(); });
//   }
//
// Both class-level values exist once per concrete manager type.
//
// A component that asks a manager often holds a ManagerRef instead of calling Instance() each
// time: a missing manager then costs one error line, not one per frame.
//
//   ManagerRef<SaveManager> saves_;
//   if (SaveManager* saves = saves_.Get()) saves->SavePlayerData(true);
#include <string>

#include "engine/core/component.h"
#include "engine/core/find.h"
#include "engine/log.h"

namespace game {

struct PlayerSave;

/// "GameManager" for game::GameManager: the type's own name without namespaces.
std::string ShortTypeName(const std::type_info& type);

/// How the save store hands the player record to the managers that own fields of it. Such a
/// manager overrides the hooks it needs and registers with SaveManager::AddRecordOwner; the
/// store calls the owners in rank order.
class PlayerRecordHooks {
public:
    /// Takes state from the player record (a loaded one, or one from the cloud).
    virtual void LoadSavedData(const PlayerSave& /*playerData*/) {}
    /// The steps of taking the record that compare it with the reference clock. The save store
    /// runs them after LoadSavedData once the clock has the server time: at start when the
    /// time fetch has answered, for a record applied later at once.
    virtual void LoadTimedData(const PlayerSave& /*playerData*/) {}
    /// Resets the manager to a new player's state and writes its starting values into
    /// `newPlayer`, the fresh record that is about to be stored.
    virtual void NewPlayerData(PlayerSave& /*newPlayer*/) {}

protected:
    ~PlayerRecordHooks() = default;
};

template <class T>
class BaseManager : public engine::Component, public PlayerRecordHooks {
public:
    static bool IsShuttingDown() { return m_isShuttingDown; }

    /// The live manager of type T, or nullptr (with an error line) while shutting down or
    /// when no loaded scene holds one. Cached; the scene search runs only when the cache is
    /// empty or its manager has been destroyed.
    static T* Instance() {
        if (m_isShuttingDown) {
            engine::Log::Error("{0} is now shutting down! Returning null",
                               ShortTypeName(typeid(T)));
            return nullptr;
        }
        if (T* instance = FindInstance()) return instance;
        engine::Log::Error("{0} not found in scene!", ShortTypeName(typeid(T)));
        return nullptr;
    }

    /// The same lookup as Instance(), without its error lines.
    static T* FindInstance() {
        if (m_isShuttingDown) return nullptr;
        if (!m_instance) m_instance = engine::FindObjectOfType<T>();
        return m_instance.Get();
    }

    // The enabled, destroyed and quit hooks always keep the flag right: managers extend
    // them through OnManagerEnable/OnManagerDestroy/OnManagerQuit.
    void OnApplicationQuit() final {
        m_isShuttingDown = true;
        OnManagerQuit();
    }
    void OnDestroy() final {
        m_isShuttingDown = true;
        OnManagerDestroy();
    }
    void OnEnable() final {
        m_isShuttingDown = false;
        OnManagerEnable();
    }
    /// Managers with their own start logic override this and call the base where needed.
    void Start() override { m_isShuttingDown = false; }

protected:
    virtual void OnManagerQuit() {}
    virtual void OnManagerDestroy() {}
    virtual void OnManagerEnable() {}

private:
    static inline bool m_isShuttingDown = false;
    static inline engine::Ref<T> m_instance;
};

/// A cached handle on the manager of type T. Get() is the live manager or nullptr, never a
/// dangling pointer. The first miss logs Instance()'s error line; later misses are silent
/// until the manager has been found again, so per-frame callers do not flood the log.
template <class T>
class ManagerRef {
public:
    T* Get() {
        if (T* cached = cached_.Get()) return cached;
        T* found = missReported_ ? T::FindInstance() : T::Instance();
        cached_ = found;
        missReported_ = found == nullptr;
        return found;
    }
    explicit operator bool() { return Get() != nullptr; }

    /// f(manager) when there is one, else `neutral`.
    template <class R, class F>
    R Or(R neutral, F&& f) {
        T* manager = Get();
        return manager ? static_cast<R>(f(*manager)) : neutral;
    }

private:
    engine::Ref<T> cached_;
    bool missReported_ = false;
};

}  // namespace game
