// Layout groups and scroll views: children made at run time fall into place, a drag scrolls
// and disarms the button it began on, and nothing masked away is drawn or takes a tap.
#include <gtest/gtest.h>

#include "engine/content/reflect.h"
#include "engine/core/draw_list.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_world.h"

namespace {

std::vector<std::string> g_taps;

class Row : public engine::Component {
public:
    void Tap() { g_taps.push_back(Name()); }
};

class LayoutGroupTest : public ::testing::Test {
protected:
    LayoutGroupTest() {
        g_taps.clear();
        engine::RegisterComponent<Row>(world.GetEngine().GetRegistry(), "Row")
            .Method("Tap", &Row::Tap);
    }
    // A group object of 600 x 400 in the canvas centre (canvas x 240..840, y 760..1160).
    engine::SceneObject& Group(const std::string& component) {
        world.AddScene(
            "Layout",
            fmt::format(
                R"({{ "objects": [ {{ "name": "Canvas", "components": [ {{ "type": "Canvas" }} ], "children": [
            {{ "name": "Group", "rect": {{ "size": [600, 400] }}, "components": [ {} ] }} ] }} ] }})",
                component));
        return *world.LoadScene("Layout").Find("Canvas/Group");
    }
    static engine::SceneObject& AddChild(engine::SceneObject& parent, const std::string& name,
                                         glm::vec2 size) {
        auto* child =
            parent.AddChild(std::make_unique<engine::SceneObject>(name, parent.GetScene()));
        engine::RectLayout r;
        r.size = size;
        child->SetRect(r);
        return *child;
    }
    testing_support::TestWorld world;
};

struct LayoutCase {
    const char* name;
    const char* component;
    std::vector<engine::ScreenRect> expected;  ///< children's screen rectangles
};

class LayoutGroupCases : public LayoutGroupTest,
                         public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutGroupCases, PlacesChildrenMadeAtRunTime) {
    auto& group = Group(GetParam().component);
    // Made after the scene is live, as store rows are.
    AddChild(group, "A", {100, 50});
    AddChild(group, "B", {200, 80});
    AddChild(group, "C", {100, 50});
    world.Step();
    const auto& expected = GetParam().expected;
    for (size_t i = 0; i < expected.size(); ++i) {
        const engine::ScreenRect r = engine::RectOnScreen(*group.Children()[i]);
        EXPECT_NEAR(r.min.x, expected[i].min.x, 1e-3f) << i;
        EXPECT_NEAR(r.min.y, expected[i].min.y, 1e-3f) << i;
        EXPECT_NEAR(r.size.x, expected[i].size.x, 1e-3f) << i;
        EXPECT_NEAR(r.size.y, expected[i].size.y, 1e-3f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, LayoutGroupCases,
    ::testing::Values(
        // Top left, 10 px padding all round, 5 px apart: rows go down from y 1150.
        LayoutCase{
            "VerticalPaddedFromTheTop",
            R"({ "type": "VerticalLayoutGroup", "padding": [10, 10, 10, 10], "spacing": 5 })",
            {{{250, 1100}, {100, 50}}, {{250, 1015}, {200, 80}}, {{250, 960}, {100, 50}}}},
        // Centred both ways: the 190 px column sits in the middle (its top at 1055); each row
        // centred across.
        LayoutCase{
            "VerticalCentredWithFixedHeight",
            R"({ "type": "VerticalLayoutGroup", "childAlignment": "MiddleCenter", "childSize": [0, 60], "spacing": 5 })",
            {{{490, 995}, {100, 60}}, {{440, 930}, {200, 60}}, {{490, 865}, {100, 60}}}},
        LayoutCase{
            "VerticalExpandedAcross",
            R"({ "type": "VerticalLayoutGroup", "padding": [20, 30, 0, 0], "expandChildren": true })",
            {{{260, 1110}, {550, 50}}, {{260, 1030}, {550, 80}}}},
        // A row from the right, aligned to the bottom.
        LayoutCase{
            "HorizontalFromTheLowerRight",
            R"({ "type": "HorizontalLayoutGroup", "childAlignment": "LowerRight", "spacing": 10 })",
            {{{420, 760}, {100, 50}}, {{530, 760}, {200, 80}}, {{740, 760}, {100, 50}}}},
        // Cells of 250 x 100: two fit the 600 px width, so the third starts the next row.
        LayoutCase{
            "GridWrapsToTheWidth",
            R"({ "type": "GridLayoutGroup", "cellSize": [250, 100], "spacing": [20, 10] })",
            {{{240, 1060}, {250, 100}}, {{510, 1060}, {250, 100}}, {{240, 950}, {250, 100}}}},
        LayoutCase{
            "GridWithColumnsAndSmallerChildren",
            R"({ "type": "GridLayoutGroup", "cellSize": [100, 100], "columns": 3, "childSize": [50, 50], "childAlignment": "UpperCenter" })",
            {{{415, 1085}, {50, 50}}, {{515, 1085}, {50, 50}}, {{615, 1085}, {50, 50}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutGroupTest, FittedGroupGrowsWithItsChildrenAndSkipsInactiveOnes) {
    auto& group = Group(
        R"({ "type": "VerticalLayoutGroup", "spacing": 10, "padding": [0, 0, 20, 20], "fitContent": true })");
    for (int i = 0; i < 4; ++i) AddChild(group, "Row" + std::to_string(i), {100, 100});
    group.Children()[1]->SetActive(false);
    world.Step();
    EXPECT_EQ(group.Rect().size, glm::vec2(600, 3 * 100 + 2 * 10 + 40));
    // The hidden row takes no room: the third row follows the first.
    EXPECT_NEAR(engine::RectOnScreen(*group.Children()[2]).Max().y,
                engine::RectOnScreen(*group.Children()[0]).min.y - 10, 1e-3f);
}

// A fitted grid counts its last row also when that row is only part filled.
TEST_F(LayoutGroupTest, AFittedGridCountsAPartFilledLastRow) {
    auto& group = Group(
        R"({ "type": "GridLayoutGroup", "cellSize": [250, 100], "spacing": [20, 10], "fitContent": true })");
    for (int i = 0; i < 3; ++i) AddChild(group, "Cell" + std::to_string(i), {250, 100});
    world.Step();
    EXPECT_EQ(group.Rect().size.y, 2 * 100 + 10) << "two cells, then one";
}

// A 400 x 400 viewport in the canvas centre (y 760..1160) over a list of 10 rows of 100 px,
// each a button; row 0 is at the top.
constexpr const char* kListScene =
    R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "View", "rect": { "size": [400, 400] }, "components": [
        { "type": "Image" }, { "type": "RectMask" }, { "type": "ScrollRect", "content": "Canvas/View/List" } ],
      "children": [ { "name": "List", "rect": { "anchor": [0.5, 1], "pivot": [0.5, 1], "size": [400, 0] }, "components": [
          { "type": "VerticalLayoutGroup", "fitContent": true, "childSize": [400, 100] } ] } ] } ] } ] })";

class ScrollTest : public LayoutGroupTest {
protected:
    ScrollTest() {
        world.AddScene("List", kListScene);
        auto& scene = world.LoadScene("List");
        list = scene.Find("Canvas/View/List");
        view = scene.Find("Canvas/View")->GetComponent<engine::ScrollRect>();
        for (int i = 0; i < 10; ++i) {
            auto& row = AddChild(*list, "Row" + std::to_string(i), {400, 100});
            row.AddComponent<engine::Image>();
            row.AddComponent<Row>();
            auto* button = row.AddComponent<engine::Button>();
            button->onClick.Add([&row] { row.GetComponent<Row>()->Tap(); });
            auto& label = AddChild(row, "Label", {400, 100});
            label.AddComponent<engine::Text>()->SetText("row " + std::to_string(i));
        }
        world.Step();
    }
    // Events at times from now: press, then moves, then release.
    void Play(const std::string& events) {
        std::string error;
        auto script = engine::InputScript::Parse(events, &error);
        ASSERT_TRUE(script) << error;
        world.GetEngine().SetInputScript(std::move(*script));
    }
    std::string At(double dt) {
        return fmt::format("{}", world.GetEngine().GetTime().unscaledTime + dt);
    }

    engine::SceneObject* list = nullptr;
    engine::ScrollRect* view = nullptr;
};

TEST_F(ScrollTest, DragPastTheDeadZoneScrollsAndCancelsThePress) {
    view->inertia = false;
    // On row 1 (screen y 960..1060); drag up 150 px and let go.
    Play(fmt::format(R"([ {{ "at": {}, "do": "press", "x": 540, "y": 1010 }},
                          {{ "at": {}, "do": "move", "x": 540, "y": 1060 }},
                          {{ "at": {}, "do": "move", "x": 540, "y": 1160 }},
                          {{ "at": {}, "do": "release" }} ])",
                     At(0.01), At(0.05), At(0.09), At(0.13)));
    world.Step(10);
    EXPECT_TRUE(g_taps.empty());
    EXPECT_NEAR(view->ScrollOffset().y, 150, 1e-3f);
    // A small wobble inside the dead zone is still a tap.
    Play(fmt::format(R"([ {{ "at": {}, "do": "press", "x": 540, "y": 1100 }},
                          {{ "at": {}, "do": "move", "x": 548, "y": 1108 }},
                          {{ "at": {}, "do": "release" }} ])",
                     At(0.01), At(0.05), At(0.09)));
    world.Step(10);
    EXPECT_EQ(g_taps, (std::vector<std::string>{"Row2"}));  // row 2 is now at the top
}

// The dead zone is in reference pixels: on a screen twice the canvas, a 40-pixel wobble (20
// of the canvas's) is still a tap.
TEST_F(ScrollTest, TheDeadZoneScalesWithTheCanvas) {
    world.GetEngine().SetScreenSize({2160, 3840});
    world.Step();
    Play(fmt::format(R"([ {{ "at": {}, "do": "press", "x": 1080, "y": 2200 }},
                          {{ "at": {}, "do": "move", "x": 1080, "y": 2240 }},
                          {{ "at": {}, "do": "release" }} ])",
                     At(0.01), At(0.05), At(0.09)));
    world.Step(10);
    EXPECT_EQ(g_taps, (std::vector<std::string>{"Row0"}));
    EXPECT_NEAR(view->ScrollOffset().y, 0, 1e-3f);
}

TEST_F(ScrollTest, MaskedRowsAreNeitherDrawnNorTapped) {
    auto list_ = engine::BuildDrawList(world.GetEngine());
    EXPECT_EQ(engine::VisibleTexts(list_),
              (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3"}));
    const auto* row3 = engine::FindDrawItem(list_, "Canvas/View/List/Row3");
    ASSERT_TRUE(row3);
    EXPECT_TRUE(row3->clipped);
    EXPECT_EQ(row3->clip.min, glm::vec2(340, 760));
    // Row 4 lies just below the viewport, over nothing else: a tap there reaches no button.
    Play(fmt::format(
        R"([ {{ "at": {}, "do": "press", "x": 540, "y": 710 }}, {{ "at": {}, "do": "release" }} ])",
        At(0.01), At(0.03)));
    world.Step(4);
    EXPECT_TRUE(g_taps.empty());
    EXPECT_EQ(
        world.GetEngine().GetSystem<engine::UiSystem>()->ButtonAt(world.GetEngine(), {540, 710}),
        nullptr);
}

TEST_F(ScrollTest, AFlickGlidesOnSlowsAndStopsAtTheEnd) {
    Play(fmt::format(R"([ {{ "at": {}, "do": "press", "x": 540, "y": 800 }},
                          {{ "at": {}, "do": "move", "x": 540, "y": 900 }},
                          {{ "at": {}, "do": "move", "x": 540, "y": 1000 }},
                          {{ "at": {}, "do": "release" }} ])",
                     At(0.01), At(0.03), At(0.05), At(0.06)));
    world.Step(5);
    const float released = view->ScrollOffset().y;
    EXPECT_GT(view->Velocity().y, 1000);
    world.Step(5);
    EXPECT_GT(view->ScrollOffset().y, released + 50);  // inertia carries it on
    world.RunFor(5);
    // Ten 100 px rows in a 400 px view scroll at most 600 px, and then it rests.
    EXPECT_NEAR(view->ScrollOffset().y, 600, 1e-3f);
    EXPECT_EQ(view->Velocity(), glm::vec2(0));
    // Nor can it be dragged above the top.
    view->ScrollBy({0, -5000});
    EXPECT_NEAR(view->ScrollOffset().y, 0, 1e-3f);
}

}  // namespace
