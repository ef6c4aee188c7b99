/*
 * Instantiates one prefab at Start if the static switch is already on by then; turning it on later
 * makes nothing for a component that has started.
 */
#include "game/ui/developer_content.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"

namespace game {

void DeveloperContent::Register(engine::Registry& r) {
    engine::RegisterComponent<DeveloperContent>(r, "DeveloperContent")
        .Field("content", &DeveloperContent::content)
        .Field("parent", &DeveloperContent::parent);
}

void DeveloperContent::Start() {
    if (!enabled || !content) return;
    engine::SceneObject* under = parent.Get();
    engine::Engine::Current().Instantiate(content, under ? under : &GetObject());
}

}  // namespace game
