#pragma once
// Testers' tools (the debug panel and the button that opens it) are made only when the
// developer setting is on: in a player's game their objects never exist, so nothing can tap
// them. The setting is off unless the configuration or the environment turns it on.
#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class DeveloperContent : public engine::Component {
public:
    static void Register(engine::Registry& r);

    /// Set once at start-up by the app; off by default.
    static inline bool enabled = false;

    engine::Prefab content;                   ///< made under `parent` when the setting is on
    engine::Ref<engine::SceneObject> parent;  ///< this object when unset

    void Start() override;
};

}  // namespace game
