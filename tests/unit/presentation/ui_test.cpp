// The user interface: layout in reference pixels, taps through stacked scenes, buttons that
// must ignore taps, fills and what the draw list shows.
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/content/reflect.h"
#include "engine/core/draw_list.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_world.h"

namespace {

using engine::ScreenRect;

// Names in the order the clicks ran. This outlives a single test, so the fixture empties it before
// each one, and the tests compare the whole list, which also catches an extra or repeated click.
std::vector<std::string> g_hits;

// A click target: logs its name.
class Hit : public engine::Component {
public:
    // Logs the name of the object this component sits on, which need not be the button that was
    // tapped: a button may call a Hit placed on its canvas.
    void Note() { g_hits.push_back(Name()); }
};

class UiTest : public ::testing::Test {
protected:
    // The world member is already built when this body runs. Registration has to come before any
    // scene loads, since scene text refers to "Hit" and "Hit.Note" by name, and it is repeated per
    // test because the registry belongs to this world's engine.
    UiTest() {
        g_hits.clear();
        engine::RegisterComponent<Hit>(world.GetEngine().GetRegistry(), "Hit")
            .Method("Note", &Hit::Note);
    }
    // A press and a release at screen points, one frame apart.
    void Tap(glm::vec2 at, glm::vec2 releaseAt) {
        // Script times are absolute on the unscaled clock, so the events are placed relative to
        // the present moment; that lets one test tap several times.
        const double now = world.GetEngine().GetTime().unscaledTime;
        std::string error;
        auto script = engine::InputScript::Parse(
            fmt::format(R"([ {{ "at": {}, "do": "press", "x": {}, "y": {} }},
                             {{ "at": {}, "do": "move", "x": {}, "y": {} }},
                             {{ "at": {}, "do": "release" }} ])",
                        now + 0.01, at.x, at.y, now + 0.03, releaseAt.x, releaseAt.y, now + 0.05),
            &error);
        // A failed ASSERT returns from this helper alone; the calling test carries on, without its
        // tap.
        ASSERT_TRUE(script) << error;
        world.GetEngine().SetInputScript(std::move(*script));
        // The release is due 0.05 s from now, so these four frames together must last at least
        // that long, or the button would still be held when the caller checks the hits.
        world.Step(4);
    }
    void Tap(glm::vec2 at) { Tap(at, at); }
    // A full-screen scene with one button, and a blocking backdrop when it is a popup.
    static std::string ButtonScene(const std::string& name, glm::vec2 anchor, glm::vec2 size,
                                   bool backdrop, const std::string& buttonFields = "",
                                   int order = 0) {
        // Doubled braces are literal ones for fmt; the backdrop text is an argument, so its braces
        // are single. The backdrop comes before the button among the children, which puts the
        // button on top of it. buttonFields lands right after the onClick array and so must begin
        // with a comma. The label stretches over the whole button, so a tap there is on the label
        // too and must still reach the button.
        return fmt::format(
            R"({{ "objects": [ {{ "name": "Canvas", "components": [ {{ "type": "Canvas", "sortingOrder": {} }} ],
            "children": [ {}
              {{ "name": "{}", "rect": {{ "anchor": [{}, {}], "size": [{}, {}] }}, "components": [
                  {{ "type": "Image" }}, {{ "type": "Hit" }},
                  {{ "type": "Button", "onClick": [ {{ "target": "Canvas/{}", "call": "Hit.Note" }} ] {} }} ],
                "children": [ {{ "name": "Label", "rect": {{ "stretch": true }}, "components": [ {{ "type": "Text", "text": "{}" }} ] }} ] }} ] }} ] }})",
            order,
            backdrop
                ? R"({ "name": "Backdrop", "rect": { "stretch": true }, "components": [ { "type": "Image" } ] },)"
                : "",
            name, anchor.x, anchor.y, size.x, size.y, name, buttonFields, name);
    }

    testing_support::TestWorld world;
};

// One row of the layout table. The expected rectangle is in screen pixels, with min at its lower
// left corner because y points up.
struct LayoutCase {
    const char* name;
    engine::RectLayout parent, child;
    glm::ivec2 screen;
    ScreenRect expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// UiTest already brings in ::testing::Test, so only the parameter interface is added; inheriting
// TestWithParam as well would give a second Test base.
class LayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, PlacesRectInParent) {
    const LayoutCase& c = GetParam();
    world.GetEngine().SetScreenSize(c.screen);
    world.AddScene(
        "Layout",
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ] } ] })");
    engine::Scene& scene = world.LoadScene("Layout");
    auto* canvas = scene.Find("Canvas");
    // The tree takes ownership of the new object, and the returned pointer is used just to set its
    // rectangle and to hang the child on it.
    auto* parent = canvas->AddChild(std::make_unique<engine::SceneObject>("Parent", &scene));
    parent->SetRect(c.parent);
    auto* child = parent->AddChild(std::make_unique<engine::SceneObject>("Child", &scene));
    child->SetRect(c.child);
    // No frame runs between setting the rectangles and this call, so the layout has to be worked
    // out on demand from the current values.
    const ScreenRect r = engine::RectOnScreen(*child);
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, c.expected.size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, c.expected.size.y, 1e-3f);
}

// The arguments follow the order in which RectLayout takes its values; two neighbouring vec2
// values swapped by mistake would still compile.
engine::RectLayout Rect(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 size,
                        glm::vec2 offset = {0, 0}, bool stretch = false) {
    return {anchor, pivot, size, offset, stretch};
}

// Traced for TopRightCornerPivot: the centred parent spans 440..640 by 910..1010, the child's own
// top right corner is pinned to (640, 1010), and taking off its 20 x 10 size gives a min of (620,
// 1000). The case names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Anchors, LayoutTest,
    ::testing::Values(
        // A 200 x 100 parent centred on the canvas; children hang on its points.
        LayoutCase{"CentreOfCentre",
                   Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}),
                   Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {20, 10}),
                   {1080, 1920},
                   {{530, 955}, {20, 10}}},
        LayoutCase{"TopRightCornerPivot",
                   Rect({0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}),
                   Rect({1, 1}, {1, 1}, {20, 10}),
                   {1080, 1920},
                   {{620, 1000}, {20, 10}}},
        LayoutCase{"BottomLeftWithOffset",
                   Rect({0, 0}, {0, 0}, {200, 100}),
                   Rect({0, 0}, {0, 0}, {20, 10}, {5, 7}),
                   {1080, 1920},
                   {{5, 7}, {20, 10}}},
        LayoutCase{"StretchFillsParent",
                   Rect({1, 1}, {1, 1}, {200, 100}),
                   Rect({0, 0}, {0, 0}, {1, 1}, {0, 0}, true),
                   {1080, 1920},
                   {{880, 1820}, {200, 100}}},
        // A half-size window scales every reference pixel by 0.5.
        LayoutCase{"ScaledToSmallerScreen",
                   Rect({1, 1}, {1, 1}, {200, 100}),
                   Rect({0, 0}, {0, 0}, {20, 10}),
                   {540, 960},
                   {{440, 910}, {10, 5}}},
        // A wider screen keeps the height: anchors spread over the extra width.
        LayoutCase{"WiderScreenKeepsScale",
                   Rect({1, 0}, {1, 0}, {200, 100}),
                   Rect({1, 0}, {1, 0}, {20, 10}),
                   {1440, 1920},
                   {{1420, 0}, {20, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, PopupBlocksWhatLiesUnderItUntilItCloses) {
    // The menu's button fills the whole canvas, so any tap that leaked through the popup would be
    // logged as MenuButton.
    world.AddScene("Menu", ButtonScene("MenuButton", {0.5f, 0.5f}, {1080, 1920}, false));
    world.AddScene("Popup", ButtonScene("PopupButton", {0.5f, 0.5f}, {400, 200}, true));
    world.LoadScene("Menu");
    world.LoadScene("Popup");
    Tap({540, 960});  // on the popup's button
    Tap({100, 100});  // on the popup's backdrop, over the menu's button
    EXPECT_EQ(g_hits, (std::vector<std::string>{"PopupButton"}));

    world.GetEngine().Scenes().UnloadSceneAsync("Popup");
    // The unload is asynchronous; this frame lets it finish before the next tap.
    world.Step();
    Tap({100, 100});
    // The list still holds the first hit, so the same point that was blocked before now adds
    // exactly one entry.
    EXPECT_EQ(g_hits, (std::vector<std::string>{"PopupButton", "MenuButton"}));
}

TEST_F(UiTest, HigherSortingOrderWinsOverLaterScene) {
    // Both buttons cover the same square. Front is loaded first but has order 5 against 0, so if
    // load order decided, BackButton would be logged instead.
    world.AddScene("Front", ButtonScene("FrontButton", {0.5f, 0.5f}, {400, 400}, false, "", 5));
    world.AddScene("Back", ButtonScene("BackButton", {0.5f, 0.5f}, {400, 400}, false));
    world.LoadScene("Front");
    world.LoadScene("Back");
    Tap({540, 960});
    EXPECT_EQ(g_hits, (std::vector<std::string>{"FrontButton"}));
}

TEST_F(UiTest, ButtonsThatMustIgnoreTaps) {
    struct Case {
        const char* fields;
        const char* why;
    };
    for (const Case& c : {Case{R"(, "interactable": false)", "not interactable"},
                          Case{R"(, "enabled": false)", "disabled"}}) {
        g_hits.clear();
        // Character 3 of the fields is the first letter of the key, after the comma, the space and
        // the quote: 'i' gives IgnoreA and 'e' gives IgnoreB, so the two cases don't share a scene
        // name.
        const std::string scene = std::string("Ignore") + (c.fields[3] == 'i' ? "A" : "B");
        world.AddScene(scene, ButtonScene("Button", {0.5f, 0.5f}, {400, 400}, false, c.fields));
        world.LoadScene(scene);
        Tap({540, 960});
        EXPECT_TRUE(g_hits.empty()) << c.why;
        // Removed before the next case, so that a later tap doesn't meet this case's button as
        // well.
        world.GetEngine().Scenes().UnloadSceneAsync(scene);
        world.Step();
    }
    // A press that slides off the button before the release is no tap either.
    world.AddScene("Slide", ButtonScene("Button", {0.5f, 0.5f}, {400, 400}, false));
    world.LoadScene("Slide");
    // The button spans x 340..740 and y 760..1160: the press at the centre is on it and the
    // release at (50, 50) is well outside.
    Tap({540, 960}, {50, 50});
    EXPECT_TRUE(g_hits.empty());
    // An inactive button is not there at all.
    world.GetEngine().Scenes().GetSceneByName("Slide")->Find("Canvas/Button")->SetActive(false);
    Tap({540, 960});
    EXPECT_TRUE(g_hits.empty());
}

TEST_F(UiTest, HeldButtonShowsPressedTintAndNonInteractableShowsDisabledTint) {
    world.AddScene("Tint", ButtonScene("Button", {0.5f, 0.5f}, {400, 400}, false,
                                       R"(, "pressedColor": [0.5, 0.5, 0.5, 1])"));
    auto& scene = world.LoadScene("Tint");
    // Builds a new draw list at each call, so it sees the state of that moment without a frame in
    // between. The kind and the name together pick the button's image and pass over its label.
    auto imageColor = [&] {
        for (const auto& item : engine::BuildDrawList(world.GetEngine())) {
            if (item.kind == engine::DrawItem::Kind::Sprite && item.object &&
                item.object->Name() == "Button")
                return item.color;
        }
        // A colour no expectation here matches, so a missing item fails the check instead of
        // passing unnoticed.
        return engine::Color{-1, -1, -1, -1};
    };
    EXPECT_EQ(imageColor(), (engine::Color{1, 1, 1, 1}));
    // There is no release in this script, so the button stays held through the rest of the test.
    auto script = engine::InputScript::Parse(
        fmt::format(R"([ {{ "at": {}, "do": "press", "x": 540, "y": 960 }} ])",
                    world.GetEngine().GetTime().unscaledTime + 0.01),
        nullptr);
    world.GetEngine().SetInputScript(std::move(*script));
    world.Step(2);
    EXPECT_EQ(imageColor(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    scene.Find("Canvas/Button")->GetComponent<engine::Button>()->interactable = false;
    // The button is still held here, so the disabled tint has to win over the pressed one. The
    // scene sets no disabled colour; the 0.5 alpha is the default.
    EXPECT_EQ(imageColor().a, 0.5f);
}

TEST_F(UiTest, DrawListShowsActiveTextsAndFillAmounts) {
    world.AddScene(
        "Hud",
        R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Score", "components": [ { "type": "Text", "text": "Score 12" } ] },
        { "name": "Hidden", "active": false, "components": [ { "type": "Text", "text": "Secret" } ] },
        { "name": "Timer", "components": [ { "type": "Image", "fillMethod": "Radial360", "fillAmount": 0.25 } ] } ] } ] })");
    auto& scene = world.LoadScene("Hud");
    auto list = engine::BuildDrawList(world.GetEngine());
    EXPECT_EQ(engine::VisibleTexts(list), (std::vector<std::string>{"Score 12"}));
    auto* timer = scene.Find("Canvas/Timer")->GetComponent<engine::Image>();
    // The setter clamps to 0..1: 1.7 becomes 1 and -0.2 becomes 0.
    timer->SetFillAmount(1.7f);
    EXPECT_EQ(timer->fillAmount, 1.0f);
    timer->SetFillAmount(-0.2f);
    EXPECT_EQ(timer->fillAmount, 0.0f);
    // Written straight to the field, past the setter, and the list built next must still pick it
    // up.
    timer->fillAmount = 0.4f;
    list = engine::BuildDrawList(world.GetEngine());
    // An item may have no object, so the pointer is tested before its name is read.
    const auto it = std::find_if(list.begin(), list.end(), [](const auto& i) {
        return i.object && i.object->Name() == "Timer";
    });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->fill, engine::FillMethod::Radial360);
    EXPECT_FLOAT_EQ(it->fillAmount, 0.4f);
}

// A 400 x 100 bar in the middle of the canvas, turned and scaled, with a child at its right end.
constexpr const char* kTurnedScene =
    R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "Hit" } ], "children": [
    { "name": "Bar", "rect": { "anchor": [0.5, 0.5], "size": [400, 100] }, "rotation": [0, 0, 90], "scale": [1.5, 1.5, 1],
      "components": [ { "type": "Image" },
                      { "type": "Button", "onClick": [ { "target": "Canvas", "call": "Hit.Note" } ] } ],
      "children": [ { "name": "Tip", "rect": { "anchor": [1, 0.5], "pivot": [1, 0.5], "size": [100, 100] },
                      "components": [ { "type": "Text", "text": "tip" } ] } ] } ] } ] })";

TEST_F(UiTest, TurnedAndScaledItemsDrawAndTakeTapsWhereTheyAre) {
    world.AddScene("Turned", kTurnedScene);
    world.LoadScene("Turned");
    // Kept in a local for the whole test, because the items found below are pointers into it.
    const auto list = engine::BuildDrawList(world.GetEngine());
    const auto* bar = engine::FindDrawItem(list, "Canvas/Bar");
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->AngleDegrees(), 90, 1e-3f);
    EXPECT_NEAR(bar->Scale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(bar->Bounds().size.x, 150, 1e-2f);  // 100 tall, turned on its side, 1.5 times
    EXPECT_NEAR(bar->Bounds().size.y, 600, 1e-2f);
    EXPECT_NEAR(bar->Center().x, 540, 1e-3f);
    // The child turns and scales with its parent: the bar's right end is now at its top.
    const auto* tip = engine::FindDrawItem(list, "Canvas/Bar/Tip", engine::DrawItem::Kind::Text);
    ASSERT_TRUE(tip);
    EXPECT_NEAR(tip->Center().x, 540, 1e-2f);
    // The tip's centre lies 200 - 50 = 150 units right of the bar's centre; scaled by 1.5 that is
    // 225, and the quarter turn points it up, to y 1185.
    EXPECT_NEAR(tip->Center().y, 960 + 150 * 1.5f, 1e-2f);
    EXPECT_NEAR(tip->AngleDegrees(), 90, 1e-3f);
    EXPECT_EQ(tip->size, glm::vec2(100, 100));  // its own size, which text wraps at

    // Turned, the bar spans x 465..615 and y 660..1260; unturned at the same scale it would span x
    // 240..840 and y 885..1035.
    Tap({540, 1200});  // on the turned bar, outside where it would lie unturned
    Tap({700, 960});   // inside the unturned rectangle only
    EXPECT_EQ(g_hits, (std::vector<std::string>{"Canvas"}));
    // Scaled to nothing (a popup before it appears), it takes no taps.
    world.GetEngine()
        .Scenes()
        .GetSceneByName("Turned")
        ->Find("Canvas/Bar")
        ->GetTransform()
        .SetLocalScale(glm::vec3(0));
    // The bar's centre would be hit at any visible size, so a count still at 1 shows that the zero
    // scale alone stops the tap.
    Tap({540, 960});
    EXPECT_EQ(g_hits.size(), 1u);
}

// A label on a wheel's slice: it goes round with the wheel and keeps its size in world units.
TEST_F(UiTest, WorldTextMovesAndTurnsWithItsObject) {
    world.AddScene("Wheel", R"({ "objects": [
        { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
            { "type": "Camera", "orthographicSize": 5 } ] },
        { "name": "Wheel", "children": [ { "name": "Slice", "position": [2, 0, 0], "components": [
            { "type": "WorldText", "text": "100", "size": [2, 1], "fontSize": 0.5, "outlineWidth": 0.05 } ] } ] } ] })");
    auto& scene = world.LoadScene("Wheel");
    auto label = [&] {
        const auto list = engine::BuildDrawList(world.GetEngine());
        const auto* item = engine::FindDrawItem(list, "Wheel/Slice", engine::DrawItem::Kind::Text);
        // Returns a copy, since the list the item points into is gone when the lambda ends.
        return item ? std::optional<engine::DrawItem>(*item) : std::nullopt;
    };
    // 1920 screen pixels span 10 units: 192 pixels a unit.
    auto before = label();
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->Center().x, 540 + 2 * 192, 1e-2f);
    EXPECT_NEAR(before->fontPixels, 0.5f * 192, 1e-2f);
    EXPECT_NEAR(before->outlinePixels, 0.05f * 192, 1e-2f);
    auto* wheel = scene.Find("Wheel");
    // The quarter turn takes the slice's local (2, 0) to (0, 2), and the wheel's move adds (1, 0).
    // The label ends at (1, 2) in world units, which is 192 pixels right of the screen's centre
    // and 384 above it.
    wheel->GetTransform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(0, 0, 90))));
    wheel->GetTransform().SetLocalPosition({1, 0, 0});
    auto after = label();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->Center().x, 540 + 192, 1e-2f);
    EXPECT_NEAR(after->Center().y, 960 + 2 * 192, 1e-2f);
    EXPECT_NEAR(after->AngleDegrees(), 90, 1e-3f);
    EXPECT_NEAR(after->fontPixels, before->fontPixels, 1e-3f);
}

TEST_F(UiTest, ParticlesDrawByTheirSortingOrder) {
    // Ground stands first in the scene, so plain scene order would give a different result from
    // sorting by 1, 5 and 9. A burst of one particle makes each system's name appear once.
    world.AddScene("Fx", R"({ "objects": [
        { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [ { "type": "Camera" } ] },
        { "name": "Ground", "components": [ { "type": "SpriteRenderer", "sortingOrder": 5 } ] },
        { "name": "Behind", "components": [ { "type": "ParticleSystem", "burstCount": 1, "sortingOrder": 1 } ] },
        { "name": "Front", "components": [ { "type": "ParticleSystem", "burstCount": 1, "sortingOrder": 9 } ] } ] })");
    world.LoadScene("Fx");
    std::vector<std::string> order;
    for (const auto& item : engine::BuildDrawList(world.GetEngine()))
        if (item.object) order.push_back(item.object->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Behind", "Ground", "Front"}));
}

}  // namespace
