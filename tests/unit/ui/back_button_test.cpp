// Back buttons: each popup's close button is on the back-button stack while it is open, and
// the back key taps the newest one; a popup closing under a newer one takes only its own entry.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "game/ui/add_as_back_button.h"
#include "tests/unit/ui/ui_world.h"

using testing_support::UiWorld;
using Names = std::vector<std::string>;

namespace {

TEST(BackButtonTest, TheBackKeyClosesPopupsNewestFirstThenOpensTheExitPopup) {
    UiWorld ui;
    ui.Open("PopupA");
    ui.Open("PopupB");
    // Both popups name their button "Close", so this list proves the number of entries but not
    // their order; the presses below prove that.
    EXPECT_EQ(ui.BackStack(), (Names{"Close", "Close"}));
    ui.PressBack();
    EXPECT_FALSE(ui.Loaded("PopupB"));
    EXPECT_TRUE(ui.Loaded("PopupA"));
    EXPECT_EQ(ui.BackStack().size(), 1u);
    ui.PressBack();
    EXPECT_FALSE(ui.Loaded("PopupA"));
    EXPECT_TRUE(ui.BackStack().empty());
    // With the stack empty, the back key has no button to tap and brings up the exit popup
    // instead.
    ui.PressBack();
    EXPECT_TRUE(ui.Loaded("ExitPopup"));
}

TEST(BackButtonTest, APopupClosingUnderANewerOneLeavesTheNewerOnesButton) {
    UiWorld ui;
    ui.Open("PopupA");
    ui.Open("PopupB");
    // The pointer is kept because the two buttons share a name, and only identity can show whose
    // entry survives.
    engine::Button* bClose = ui.Gm().GetLastBackBtn();
    ui.Scenes().CloseSceneAsync("PopupA");
    ui.boot.world.Step(2);
    ASSERT_EQ(ui.Gm().BackButtons().Buttons().size(), 1u);
    EXPECT_EQ(ui.Gm().GetLastBackBtn(), bClose) << "B's entry stays";
    ui.PressBack();
    EXPECT_FALSE(ui.Loaded("PopupB")) << "the back key still works on B";
    EXPECT_TRUE(ui.BackStack().empty());
}

TEST(BackButtonTest, WithoutAButtonNothingIsRegisteredAndAStrangerIsNotRemoved) {
    UiWorld ui;
    ui.Open("PopupA");
    ui.boot.world.ExpectError("No back button at Lonely");
    engine::SceneObject* lonely =
        ui.GetEngine().Scenes().GetSceneByName("Boot")->CreateObject("Lonely");
    // The object has no Button beside this component, so it logs the error and the stack keeps
    // only PopupA's entry.
    lonely->AddComponent<game::AddAsBackButton>();
    EXPECT_EQ(ui.BackStack().size(), 1u);
    // Disabling is when a component takes its entry off; one that never registered must not take
    // PopupA's entry instead.
    lonely->SetActive(false);
    EXPECT_EQ(ui.BackStack().size(), 1u) << "disabling it removes nothing";

    engine::SceneObject* stranger =
        ui.GetEngine().Scenes().GetSceneByName("Boot")->CreateObject("Stranger");
    auto* button = stranger->AddComponent<engine::Button>();
    ui.boot.world.ExpectWarning("Stranger is not on the back-button stack");
    // Removing a button that was never added warns and leaves the stack as it was.
    ui.Gm().RemoveBackButton(button);
    EXPECT_EQ(ui.BackStack().size(), 1u);
}

}  // namespace
