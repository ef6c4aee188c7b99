// The level select as it ships: areas in order of first appearance, one area per page, the
// page buttons, locked rows and starting an open level.
#include <gtest/gtest.h>

#include "engine/draw_list.h"
#include "game/economy/level_item_controller.h"
#include "game/economy/level_select_controller.h"
#include "tests/unit/gameplay/end_screen_world.h"

using testing_support::EndScreenWorld;

namespace {

using RowList = std::vector<std::pair<std::string, bool>>;

constexpr const char* kScreen = "LevelSelect";

struct LevelSelectTest : ::testing::Test {
    EndScreenWorld w;

    // Both level settings go in before the scene switch, so they are already in place when the
    // screen's components start.
    void Open(bool byArea, int currentLevel) {
        w.Levels().useAreaSystem = byArea;
        w.Levels().SetCurrLevel(currentLevel);
        w.Scenes().SwitchScene(kScreen);
        w.StepUntilLoaded(kScreen);
    }
    game::LevelSelectController& Select() {
        return *w.Object(kScreen, "Canvas").GetComponent<game::LevelSelectController>();
    }
    // The rows on screen: level name, and whether it is locked.
    RowList Rows() {
        RowList rows;
        for (const auto& child : w.Object(kScreen, "Canvas/RowsView/Rows").Children()) {
            // A row marked for destruction can still be listed among the children; counting it
            // would mix the page just left with the one on screen.
            if (child->IsDestroyPending()) continue;
            auto* item = child->GetComponent<game::LevelItemController>();
            rows.emplace_back(item->levelName->text, item->lockDisplay->ActiveSelf());
        }
        return rows;
    }
    // Whether the page button takes taps; a switched-off one must also look it, greyed
    // rather than only fainter green.
    bool ButtonOn(const char* path) {
        const bool on =
            w.Object(kScreen, path).GetComponent<engine::Button>()->IsActiveAndEnabled();
        // The look is read from a freshly built draw list, so it reflects the state after the last
        // tap or step. A missing face fails the expectation but does not abort, hence the null
        // check before its sprite is read.
        const auto list = engine::BuildDrawList(w.world.GetEngine());
        const engine::DrawItem* face = engine::FindDrawItem(list, path);
        EXPECT_TRUE(face) << path;
        if (face) {
            EXPECT_EQ(face->sprite, on ? "buttonGreen" : "buttonGrey") << path;
        }
        return on;
    }
};

TEST_F(LevelSelectTest, AreasComeInOrderOfFirstAppearanceOnePagePerArea) {
    Open(true, 0);
    EXPECT_EQ(Select().areas, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(w.Text(kScreen, "Canvas/Header"), "A");
    EXPECT_EQ(Rows(), (RowList{{"Breeze", false}, {"Gust", false}}));
    EXPECT_FALSE(ButtonOn("Canvas/PrevButton"));
    EXPECT_TRUE(ButtonOn("Canvas/NextButton"));

    w.Tap(kScreen, "Canvas/NextButton");
    EXPECT_EQ(w.Text(kScreen, "Canvas/Header"), "B");
    // Locks follow a level's place in the whole list, not on its page. With level 0 current only
    // places 0 and 1 are open, so page B, holding places 2 and 4, is fully locked, as is page C
    // with 3, 5 and 6.
    EXPECT_EQ(Rows(), (RowList{{"Squall", true}, {"Storm", true}}));
    w.Tap(kScreen, "Canvas/NextButton");
    EXPECT_EQ(Rows(), (RowList{{"Gale", true}, {"Tempest", true}, {"Hurricane", true}}));
    EXPECT_FALSE(ButtonOn("Canvas/NextButton"));
    // Called directly because the next button is off here and a tap could not ask for a further
    // page.
    Select().SelectArea(true);  // past the last area: the same page again
    w.world.Step(2);
    EXPECT_EQ(Select().currAreaIndex, 2);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_TRUE(ButtonOn("Canvas/PrevButton"));
}

TEST_F(LevelSelectTest, LevelsUpToOnePastTheCurrentOneAreOpen) {
    Open(false, 3);
    EXPECT_EQ(w.Text(kScreen, "Canvas/Header"), "Select Level");
    // Level 3 is current, so places 0 to 4 are open (3 + 1 = 4) and places 5 and 6 are locked.
    // Without areas the rows keep the order of the level list.
    EXPECT_EQ(Rows(), (RowList{{"Breeze", false},
                               {"Gust", false},
                               {"Squall", false},
                               {"Gale", false},
                               {"Storm", false},
                               {"Tempest", true},
                               {"Hurricane", true}}));
}

TEST_F(LevelSelectTest, BeforeAnyLevelWasPlayedOnlyTheFirstIsOpen) {
    // The same rule at its lower end: -1 + 1 = 0, which leaves only the first row open.
    Open(false, -1);
    const RowList rows = Rows();
    // Stops the test here on a short list, since the next lines index into it.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_FALSE(rows[0].second);
    EXPECT_TRUE(rows[1].second);
}

TEST_F(LevelSelectTest, TappingAnOpenRowStartsItsLevelAndALockedOneDoesNothing) {
    Open(false, 3);
    // The reference points into the loaded screen, so it must not be used once the level has
    // replaced that screen.
    auto& rows = w.Object(kScreen, "Canvas/RowsView/Rows").Children();
    rows[5]->GetComponent<engine::Button>()->Click();  // "Tempest", locked
    // A few frames give a wrongly started level time to show itself before the checks.
    w.world.Step(3);
    EXPECT_TRUE(w.Loaded(kScreen));
    EXPECT_EQ(w.Levels().currLevel, 3);
    rows[4]->GetComponent<engine::Button>()->Click();  // "Storm"
    w.StepUntilLoaded("L4");
    EXPECT_EQ(w.Levels().currLevel, 4);
    EXPECT_EQ(w.Scenes().CurrScene(), "L4");
    EXPECT_FALSE(w.Loaded(kScreen)) << "the level select does not stay loaded under the level";
}

}  // namespace
