#pragma once
// A text that rises and fades, then removes its object: the "+N" over something collected.
// On a canvas item it rises `rise` reference pixels; on a world object, `rise` world units.
//
//   engine::FloatingText::Spawn(*canvas, "+5", {x, y});  // or put the component in a template
#include <string>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace engine {

class FloatingText : public Component {
public:
    float rise = 120;
    float duration = 0.8f;
    bool unscaledTime = false;

    /// Starts rising from where it is now (it starts by itself when enabled).
    void Play();
    void OnEnable() override;

    /// A new floating text under `parent` (a canvas item), its centre `offset` reference
    /// pixels from the parent's bottom left; `style` is an optional template holding a Text and
    /// a FloatingText. Returns the new object.
    static SceneObject* Spawn(SceneObject& parent, const std::string& text, glm::vec2 offset,
                              const Prefab& style = {});

    static void Register(Registry& r);
};

}  // namespace engine
