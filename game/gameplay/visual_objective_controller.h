#pragma once
// Visual matching: a switcher gives the player the look of a variant; a normal one pays when
// the player wears its variant and hurts otherwise.
#include <string>

#include "engine/content/prefab.h"
#include "game/gameplay/objective_controller.h"

namespace game {

class VisualObjectiveController : public ObjectiveController {
public:
    std::string variantType;
    bool isSwitcher = false;
    bool changeDisplay = false;

    static void Register(engine::Registry& r);

    const std::string& VariantType() const { return variantType; }
    /// The variant a template's visual objective is authored with ("" when it has none).
    static std::string TemplateVariant(const engine::Prefab& prefab);

protected:
    void ObjectiveStart() override;
    void OnPlayerCollide(engine::SceneObject& player) override;
    bool Positive() const override;
};

}  // namespace game
