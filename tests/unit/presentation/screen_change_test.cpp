// What the window draws again of a frame: nothing for changes nobody can see, the old and new
// place of what moved, everything when the list itself changed.
#include "engine/internal/screen_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

constexpr glm::vec2 kCanvas{1080, 1920};

// Corner 0 is the minimum and corner 2 the opposite one. Colour and the rest keep their defaults,
// so two boxes differ in place or size alone.
engine::DrawItem Box(glm::vec2 at, glm::vec2 size = {100, 100}) {
    engine::DrawItem item;
    item.corners[0] = at;
    item.corners[1] = at + glm::vec2(size.x, 0);
    item.corners[2] = at + size;
    item.corners[3] = at + glm::vec2(0, size.y);
    item.size = size;
    return item;
}

// Tests rely on this order: index 0 is the clear, index 1 a box that stays still unless
// overwritten, index 2 the item under test.
engine::DrawList Screen(engine::DrawItem item) {
    engine::DrawItem clear;
    clear.kind = engine::DrawItem::Kind::Clear;
    return {clear, Box({500, 500}), std::move(item)};
}

TEST(ScreenChangeTest, OnlyVisibleChangesCount) {
    engine::DrawItem faded = Box({100, 100});
    faded.color.a = 0;
    engine::DrawItem fadedMoved = Box({400, 400});
    fadedMoved.color.a = 0;
    engine::DrawItem recoloured = Box({100, 100});
    recoloured.color.g = 0.5f;
    struct Case {
        const char* what;
        engine::DrawItem before, after;
        bool any;
    } cases[] = {
        {"a move under the tolerance", Box({100, 100}), Box({100.4f, 99.7f}), false},
        {"a move over it", Box({100, 100}), Box({101, 100}), true},
        {"off the canvas", Box({-400, 100}), Box({-300, 100}), false},
        {"fully transparent", faded, fadedMoved, false},
        {"a colour", Box({100, 100}), recoloured, true},
        {"below eight bits of colour", Box({100, 100}),
         [] {
             auto b = Box({100, 100});
             // 0.999 * 255 is 254.7, which rounds to 255, the same byte as 1.0.
             b.color.r = 0.999f;
             return b;
         }(),
         false},
    };
    for (const Case& c : cases) {
        // The first two items are equal in both lists, so the third alone decides. With a
        // tolerance of 0.5, shifts of 0.4 and 0.3 do not count, while a shift of 1 does.
        const auto change =
            engine::CompareScreens(Screen(c.before), Screen(c.after), kCanvas, 0.5f);
        EXPECT_EQ(change.any, c.any) << c.what;
        EXPECT_FALSE(change.whole) << c.what;
    }
}

// Regions as {left, bottom, right, top}, in any order.
std::vector<glm::vec4> Corners(const std::vector<engine::ScreenRect>& regions) {
    std::vector<glm::vec4> out;
    for (const auto& r : regions) out.emplace_back(r.min, r.Max());
    std::sort(out.begin(), out.end(), [](const glm::vec4& a, const glm::vec4& b) {
        return std::tie(a.x, a.y) < std::tie(b.x, b.y);
    });
    return out;
}

TEST(ScreenChangeTest, RegionsHoldTheOldAndNewPlaceOfWhatDiffersAtAll) {
    engine::DrawList before = Screen(Box({100, 100}));
    // On both axes this one goes from 650..750 to 560..660, so its two places overlap. Their union
    // starts at 560, inside the box at 500..600, and so grows to 500..750.
    before.push_back(Box({650, 650}));
    engine::DrawList after = Screen(Box({300, 100}));  // a jump: both places
    after[1] = Box({500.2f, 500});     // under the tolerance, but drawn again with the rest
    after.push_back(Box({560, 560}));  // meets the one above: one rectangle over all
    const auto change = engine::CompareScreens(before, after, kCanvas, 0.5f);
    ASSERT_TRUE(change.any);
    ASSERT_FALSE(change.whole);
    EXPECT_EQ(
        Corners(change.regions),
        (std::vector<glm::vec4>{{100, 100, 200, 200}, {300, 100, 400, 200}, {500, 500, 750, 750}}));
}

TEST(ScreenChangeTest, AnotherListOrALargeChangeIsDrawnWhole) {
    engine::DrawList before = Screen(Box({100, 100}));
    engine::DrawList longer = before;
    // Even a 10 x 10 box forces a full redraw when it makes the list four items long instead of
    // three.
    longer.push_back(Box({0, 0}, {10, 10}));
    EXPECT_TRUE(engine::CompareScreens(before, longer, kCanvas, 0.5f).whole);
    const auto big = engine::CompareScreens(before, Screen(Box({0, 0}, kCanvas)), kCanvas, 0.5f);
    EXPECT_TRUE(big.any && big.whole);
    engine::DrawList scattered = before, moved = before;
    for (int i = 0; i < 40; ++i) {  // particles, say: forty small changes apart
        scattered.push_back(Box({20.0f * static_cast<float>(i), 1500}, {4, 4}));
        moved.push_back(Box({20.0f * static_cast<float>(i), 1510}, {4, 4}));
    }
    // Old places span 1500..1504 in height and new ones 1510..1514, with 16 pixels between
    // neighbours. Nothing touches, so 80 rectangles covering just 1280 pixels still call for a
    // full redraw.
    EXPECT_TRUE(engine::CompareScreens(scattered, moved, kCanvas, 0.5f).whole);
    engine::DrawList cleared = before;
    // Screen() gives the clear item no corners, so a new clear colour has to count for the whole
    // canvas.
    cleared[0].color = {0.2f, 0.4f, 0.6f, 1};
    EXPECT_TRUE(engine::CompareScreens(before, cleared, kCanvas, 0.5f).whole);
}

}  // namespace
