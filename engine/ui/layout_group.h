#pragma once
// Layout groups place their object's active children, one after another, each frame before
// drawing and hit testing: children made at run time (store rows, level rows, an inventory bar,
// health icons) fall into place by themselves. Sizes are reference pixels; a child keeps its
// own size unless `childSize` sets it. A group with `fitContent` grows its own rectangle to
// hold its children along its axis (the content of a scroll view).
//
//   { "type": "VerticalLayoutGroup", "padding": [48, 48, 24, 24], "spacing": 16,
//     "childAlignment": "UpperCenter", "childSize": [0, 160], "expandChildren": true }
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace engine {

class LayoutGroup : public Component {
public:
    glm::vec4 padding{0.0f};  ///< left, right, top, bottom
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    glm::vec2 childSize{0.0f};  ///< a component above 0 sets that side of every child
    bool fitContent = false;

    /// Places the children now (the UI does this every frame).
    virtual void Apply() = 0;

    void OnEnable() override;
    void AddDrawnState(DrawnState& state) const override;

protected:
    /// The active children that take part, in order.
    std::vector<SceneObject*> Children() const;
    glm::vec2 SizeOf(const SceneObject& child) const;
    /// Puts a child's rectangle with its top left corner at `topLeft` (from the group's top
    /// left, y down), keeping its pivot so it still turns and scales about it.
    static void PlaceAt(SceneObject& child, glm::vec2 topLeft, glm::vec2 size);
    /// The group's own size in reference pixels.
    glm::vec2 OwnSize() const;
    void FitOwnSize(glm::vec2 content);
};

/// Children one after another along an axis, `spacing` apart.
class LinearLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool expandChildren = false;  ///< children fill the group across its axis, inside the padding
    void AddDrawnState(DrawnState& state) const override;

protected:
    void Lay(int axis);
};

/// Children in a column, top to bottom.
class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    void Apply() override;
    static void Register(Registry& r);
};

/// Children in a row, left to right.
class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    void Apply() override;
    static void Register(Registry& r);
};

/// Children in cells of `cellSize`, rows filled left to right from the top.
class GridLayoutGroup : public LayoutGroup {
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    int columns = 0;  ///< 0: as many as fit the width
    void AddDrawnState(DrawnState& state) const override;

    void Apply() override;
    static void Register(Registry& r);
};

}  // namespace engine
