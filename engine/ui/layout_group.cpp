/*
 * Arranges an object's children in a row, a column or a grid by rewriting their rects. Each Apply
 * gathers the children that count, measures them, optionally fits the group's own size to them,
 * and then places them through PlaceAt. Positions are worked out from the group's top left with y
 * down, and PlaceAt alone converts them to anchored offsets with y up. Groups add themselves to
 * the UiSystem when enabled.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/content/reflect.h"
#include "engine/core/drawn_state.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Where a block of `content` sits in `room` by an alignment: 0 start, 0.5 middle, 1 end.
float Align(float room, float content, float where) {
    // Negative when the content is larger than the room: 140 in 100 at 0.5 gives -20, so it spills
    // over equally on both sides.
    return (room - content) * where;
}

// Takes and returns the builder of the concrete type, so each Register can chain its own fields
// after the shared ones.
template <class T>
TypeBuilder<T> CommonFields(TypeBuilder<T> b) {
    return b.Field("padding", &LayoutGroup::padding)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Field("childSize", &LayoutGroup::childSize)
        .Field("fitContent", &LayoutGroup::fitContent);
}

}  // namespace

void LayoutGroup::AddDrawnState(DrawnState& state) const {
    state.Add(padding).Add(childAlignment).Add(childSize).Add(fitContent);
}

void LinearLayoutGroup::AddDrawnState(DrawnState& state) const {
    LayoutGroup::AddDrawnState(state);
    state.Add(spacing).Add(expandChildren);
}

void GridLayoutGroup::AddDrawnState(DrawnState& state) const {
    LayoutGroup::AddDrawnState(state);
    state.Add(cellSize).Add(spacing).Add(columns);
}

void LayoutGroup::OnEnable() {
    if (auto* ui = Engine::Current().GetSystem<UiSystem>()) ui->AddLayout(*this);
}

// Children that are inactive or about to be destroyed take up no place, so the others close the
// gap.
std::vector<SceneObject*> LayoutGroup::Children() const {
    std::vector<SceneObject*> children;
    for (const auto& c : GetObject().Children()) {
        if (c->ActiveSelf() && c->IsAlive() && !c->IsDestroyPending()) children.push_back(c.get());
    }
    return children;
}

// Each axis is decided separately, and 0 or less means the child's own size: childSize (0, 80)
// with a 200 x 50 child gives 200 x 80. A child without a rect counts as 100 x 100.
glm::vec2 LayoutGroup::SizeOf(const SceneObject& child) const {
    const glm::vec2 own = child.HasRect() ? child.Rect().size : glm::vec2(100.0f);
    return {childSize.x > 0 ? childSize.x : own.x, childSize.y > 0 ? childSize.y : own.y};
}

// Keeps the child's pivot and finds the offset that puts its corner at `topLeft`. With a centred
// pivot, (10, 20) and size 100 x 40 give an offset of (60, -40).
void LayoutGroup::PlaceAt(SceneObject& child, glm::vec2 topLeft, glm::vec2 size) {
    RectLayout r = child.HasRect() ? std::as_const(child).Rect() : RectLayout{};
    r.stretch = false;
    r.anchor = {0.0f, 1.0f};
    r.size = size;
    r.offset = {topLeft.x + r.pivot.x * size.x, -(topLeft.y + (1.0f - r.pivot.y) * size.y)};
    // A group at rest writes nothing, so a screen at rest stays at rest.
    if (!child.HasRect() || r != std::as_const(child).Rect()) child.SetRect(r);
}

glm::vec2 LayoutGroup::OwnSize() const {
    return PlaceOnScreen(GetObject()).rect.size;
}

// Leaves a stretched group alone, since its size comes from its parent. The size is compared
// through the const Rect(), and the mutable one is taken only when there is a change to write.
void LayoutGroup::FitOwnSize(glm::vec2 content) {
    SceneObject& self = GetObject();
    if (!fitContent || !self.HasRect() || std::as_const(self).Rect().stretch) return;
    if (std::as_const(self).Rect().size != content) self.Rect().size = content;
}

// `axis` indexes the vectors, so one routine serves both directions. Measuring comes first,
// because the total length decides both the fitted size and where the first child starts.
void LinearLayoutGroup::Lay(int axis) {
    const int cross = 1 - axis;  // axis 1: a column (y down), axis 0: a row
    const auto children = Children();
    std::vector<glm::vec2> sizes;
    float length = 0, thickness = 0;
    for (SceneObject* c : children) {
        sizes.push_back(SizeOf(*c));
        length += sizes.back()[axis];
        thickness = std::max(thickness, sizes.back()[cross]);
    }
    // Spacing goes between children only. The check also keeps size() - 1 from wrapping round when
    // there are none.
    if (!children.empty()) length += spacing * static_cast<float>(children.size() - 1);
    // Padding is left, right, top, bottom in x, y, z, w.
    const glm::vec2 pad{padding.x + padding.y, padding.z + padding.w};
    glm::vec2 content;
    content[axis] = length + pad[axis];
    content[cross] = thickness + pad[cross];
    // Only the size along the axis is fitted; across it the group keeps the size it has.
    if (fitContent) {
        glm::vec2 fitted = OwnSize();
        fitted[axis] = content[axis];
        FitOwnSize(fitted);
    }
    // Read again, because fitting may just have changed it.
    const glm::vec2 room = OwnSize() - pad;
    // The alignment's column is x (left, centre, right), its row is y (upper, middle, lower).
    const int a = static_cast<int>(childAlignment);
    // Relies on the nine alignments being numbered row by row: 5 is column 2 of row 1 and gives
    // (1, 0.5).
    const glm::vec2 where{static_cast<float>(a % 3) * 0.5f, static_cast<float>(a / 3) * 0.5f};
    float along = Align(room[axis], length, where[axis]);
    for (size_t i = 0; i < children.size(); ++i) {
        glm::vec2 size = sizes[i];
        // Filling the whole cross size makes the alignment across it come out as 0.
        if (expandChildren) size[cross] = room[cross];
        glm::vec2 topLeft;
        topLeft[axis] = along;
        topLeft[cross] = Align(room[cross], size[cross], where[cross]);
        PlaceAt(*children[i], topLeft + glm::vec2(padding.x, padding.z), size);
        // Two children 50 high with spacing 10 are 110 long; centred in a room of 200 they start
        // at 45 and 105.
        along += size[axis] + spacing;
    }
}

void VerticalLayoutGroup::Apply() {
    Lay(1);
}

void HorizontalLayoutGroup::Apply() {
    Lay(0);
}

// Settles the column count first, from the fixed count or the width, since the rows and the
// block's size follow from it.
void GridLayoutGroup::Apply() {
    const auto children = Children();
    const glm::vec2 pad{padding.x + padding.y, padding.z + padding.w};
    const float width = OwnSize().x - pad.x;
    int perRow = columns;
    if (perRow <= 0) {
        // The last cell needs no spacing after it, so one spacing is added to the width: 320 wide
        // with cells of 100 and spacing 10 gives 330 / 110 = 3.
        perRow = static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x)));
    }
    // A group narrower than one cell still gets one column, and the divisions below never divide
    // by zero.
    perRow = std::max(perRow, 1);
    const int count = static_cast<int>(children.size());
    // Rounds up: 7 children at 3 per row need 3 rows.
    const int rows = (count + perRow - 1) / perRow;
    // With fewer children than columns the block is only as wide as they are, so alignment centres
    // what is really there.
    const int used = std::min(count, perRow);
    const glm::vec2 block{
        used > 0 ? static_cast<float>(used) * (cellSize.x + spacing.x) - spacing.x : 0.0f,
        rows > 0 ? static_cast<float>(rows) * (cellSize.y + spacing.y) - spacing.y : 0.0f};
    // Only the height is fitted; the width stays, as the column count may have been derived from
    // it.
    if (fitContent) FitOwnSize({OwnSize().x, block.y + pad.y});
    const glm::vec2 room = OwnSize() - pad;
    const int a = static_cast<int>(childAlignment);
    const glm::vec2 start{Align(room.x, block.x, static_cast<float>(a % 3) * 0.5f),
                          Align(room.y, block.y, static_cast<float>(a / 3) * 0.5f)};
    const glm::vec2 size{childSize.x > 0 ? childSize.x : cellSize.x,
                         childSize.y > 0 ? childSize.y : cellSize.y};
    for (int i = 0; i < count; ++i) {
        const glm::vec2 cell{static_cast<float>(i % perRow), static_cast<float>(i / perRow)};
        // A child smaller or larger than its cell is centred in it: 80 in a cell of 100 is moved
        // in by 10.
        const glm::vec2 topLeft = start + cell * (cellSize + spacing) + (cellSize - size) * 0.5f;
        PlaceAt(*children[static_cast<size_t>(i)], topLeft + glm::vec2(padding.x, padding.z), size);
    }
}

void VerticalLayoutGroup::Register(Registry& r) {
    CommonFields(RegisterComponent<VerticalLayoutGroup>(r, "VerticalLayoutGroup"))
        .Field("spacing", &LinearLayoutGroup::spacing)
        .Field("expandChildren", &LinearLayoutGroup::expandChildren);
}

void HorizontalLayoutGroup::Register(Registry& r) {
    CommonFields(RegisterComponent<HorizontalLayoutGroup>(r, "HorizontalLayoutGroup"))
        .Field("spacing", &LinearLayoutGroup::spacing)
        .Field("expandChildren", &LinearLayoutGroup::expandChildren);
}

// Spacing has an x and a y here, where the row and column groups take a single number.
void GridLayoutGroup::Register(Registry& r) {
    CommonFields(RegisterComponent<GridLayoutGroup>(r, "GridLayoutGroup"))
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("columns", &GridLayoutGroup::columns);
}

}  // namespace engine
