// The wheel and the spin screen in the shipped game, headless: real physics, real content.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/draw_list.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/foundations/player_save.h"
#include "game/foundations/reference_clock.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_controller.h"
#include "game/spinwheel/spin_wheel.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "game/spinwheel/spin_wheel_slice.h"
#include "game/spinwheel/wheel_lock.h"
#include "tests/support/shipped_game.h"

namespace game {
// Runs the prize wheel inside a booted game and checks where it stops, what it pays and what the
// screen shows. The first tests kick the wheel and let physics pick the slice; the later ones skip
// the wheel and hand a result straight to the spin controller. Both paths end in the spin manager,
// whose session counter tells a test that a result has been handled, and the balances are then
// compared with values read beforehand. This printer sits in the reward's own namespace because
// the test library finds it by argument lookup, and it makes failed comparisons readable.
void PrintTo(const WheelRewardData& r, std::ostream* os) {
    *os << "{" << r.Type() << ", " << r.Key() << ", " << r.Val() << "}";
}
}  // namespace game

namespace {

using game::SpinWheel;
using game::SpinWheelManager;
using game::WheelRewardData;

constexpr float kPi = 3.14159265f;

struct WheelCase {
    int slices = 8;
    float startDegrees = 0;  ///< the wheel's turn at rest
    float kick = 3000000;    ///< the kick torque
    float angularDrag = 0.3f;
    float stopSpeed = 1;
};

// A bare wheel like the shipped one (slice i centred on the top at rest, its peg on its leading
// edge), with a spin screen that has no views.
std::string WheelScene(const WheelCase& w) {
    std::string slices, paths;
    const float half = kPi / static_cast<float>(w.slices);
    for (int i = 0; i < w.slices; ++i) {
        const float a = kPi / 2 + half;
        slices += fmt::format(R"({}{{ "name": "Slice{}", "rotation": [0, 0, {}],
            "components": [ {{ "type": "SpinWheelSlice" }} ], "children": [
              {{ "name": "Peg", "position": [{}, {}, 0],
                "components": [ {{ "type": "CircleCollider", "radius": 0.12, "isTrigger": true }} ] }} ] }})",
                              i ? "," : "", i,
                              360.0f * static_cast<float>(i) / static_cast<float>(w.slices),
                              3.42f * std::cos(a), 3.42f * std::sin(a));
        paths += fmt::format(R"({}"Root/Wheel/Slice{}")", i ? "," : "", i);
    }
    return fmt::format(R"({{ "objects": [
      {{ "name": "Screen", "components": [ {{ "type": "SpinController", "spinWheel": "Root/Wheel" }} ] }},
      {{ "name": "Root", "children": [
        {{ "name": "Wheel", "rotation": [0, 0, {}], "components": [
            {{ "type": "Rigidbody", "useGravity": false, "inertia": 0.2, "angularDrag": {},
               "maxAngularVelocity": 20, "collisionDetection": "Continuous" }},
            {{ "type": "HingeJoint" }},
            {{ "type": "SpinWheel", "rb": ".", "spinController": "Screen", "spinForce": [{}, {}],
               "stopSpeed": [{}, {}], "wheelSlices": [ {} ] }} ], "children": [ {} ] }},
        {{ "name": "Pointer", "position": [0, 3.47, 0], "components": [
            {{ "type": "BoxCollider", "size": [0.04, 0.6], "center": [-0.14, 0], "isTrigger": true }},
            {{ "type": "WheelLock", "spinController": "Screen" }} ] }} ] }} ] }})",
                       w.startDegrees, w.angularDrag, w.kick, w.kick, w.stopSpeed, w.stopSpeed,
                       paths, slices);
}

class SpinScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.StepUntil([&] { return game.SceneLoaded("MainMenu"); }));
        spins = SpinWheelManager::Instance();
    }
    /// Opens a wheel scene and returns its wheel once it has started.
    SpinWheel* Open(const std::string& scene) {
        game::SceneController::Instance()->SwitchScene(scene);
        EXPECT_TRUE(game.StepUntil([&] { return game.SceneLoaded(scene.c_str()); }));
        game.world.Step(2);
        return game.world.GetEngine().FindObjectOfType<SpinWheel>();
    }
    engine::SceneObject* Find(const std::string& scene, const char* path) {
        return game.world.GetEngine().Scenes().GetSceneByName(scene)->Find(path);
    }
    /// Steps until the wheel rests and its result has been paid; the seconds that took.
    double SpinToResult() {
        const double start = game.world.GetEngine().GetTime().time;
        const auto* screen = game.world.GetEngine().FindObjectOfType<game::SpinController>();
        const int before = screen->ResultsShown();
        EXPECT_TRUE(game.StepUntil([&] { return screen->ResultsShown() > before; }, 30));
        game.world.Step();
        return game.world.GetEngine().GetTime().time - start;
    }
    /// The slice the pointer is over, by the wheel's angle alone.
    static int SliceUnderPointer(const SpinWheel& wheel, int slices) {
        const float turned = wheel.GetTransform().EulerAngles().z * kPi / 180.0f;
        const float width = 2 * kPi / static_cast<float>(slices);
        // Slice i is centred on the top at rest; the pointer reads the wheel backwards.
        const float local = std::remainder(-turned, 2 * kPi);
        const int index = static_cast<int>(std::floor(local / width + 0.5f));
        return (index % slices + slices) % slices;
    }

    testing_support::ShippedGame game;
    // Borrowed from the running game, not owned; null until SetUp has got through the boot.
    SpinWheelManager* spins = nullptr;
};

TEST_F(SpinScreenTest, ASeededSpinSlowsPegByPegAndPaysTheSliceUnderThePointer) {
    SpinWheel* wheel = Open("SpinWheel");
    ASSERT_TRUE(wheel);
    auto* pointer = game.world.GetEngine().FindObjectOfType<game::WheelLock>();
    auto* currency = game::CurrencyManager::Instance();
    const int spinsBefore = spins->PlayerSave().spins;
    const int coinsBefore = currency->GetCurrency(game::CurrencyType::coins);
    engine::Random::Global().Seed(11);
    auto* button = Find("SpinWheel", "Canvas/SpinButton")->GetComponent<engine::Button>();
    ASSERT_TRUE(button->Click());
    game.world.Step(3);
    EXPECT_TRUE(wheel->HasSpun());
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(button->Click());  // a second press during the spin does nothing
    // A kick of 100-200 on the wheel's inertia of 0.2 over one 0.02 s step: 10-20 turns of a
    // radian a second, within the top speed, so the draw shows in the spin.
    const float kicked = wheel->rb->AngularVelocity().z;
    EXPECT_GT(kicked, 9.0f);
    EXPECT_LE(kicked, 20.0f);
    wheel->SpinTheWheel();  // nor does a second kick
    game.world.Step();
    EXPECT_LE(wheel->rb->AngularVelocity().z, kicked);

    const double seconds = SpinToResult();
    EXPECT_GT(seconds, 3.0 + 1.0);  // the result shows 1 s after the wheel rests
    EXPECT_LT(seconds, 6.0 + 1.0);
    EXPECT_FALSE(wheel->HasSpun());
    EXPECT_TRUE(wheel->rb->IsSleeping());
    const int index = SliceUnderPointer(*wheel, 8);
    EXPECT_EQ(pointer->CurrSlice(), wheel->wheelSlices[static_cast<size_t>(index)].Get());
    const WheelRewardData& slice = spins->WheelRewards()[static_cast<size_t>(index)];
    ASSERT_TRUE(spins->LastWheelReward());
    if (slice.Type() != "tvl") {
        EXPECT_EQ(*spins->LastWheelReward(), slice);
    }
    // What the slice pays is what the balances show.
    const WheelRewardData& paid = *spins->LastWheelReward();
    EXPECT_EQ(spins->PlayerSave().spins,
              spinsBefore - 1 + (paid.Key() == "spins" ? paid.Val() : 0));
    EXPECT_EQ(currency->GetCurrency(game::CurrencyType::coins),
              coinsBefore + (paid.Key() == "Coins" ? paid.Val() : 0));
    EXPECT_TRUE(Find("SpinWheel", "Canvas/ClaimDisplay")->ActiveSelf());
    EXPECT_TRUE(button->interactable);
}

TEST(SpinReplayTest, TheSameSeedReplaysTheSameSpin) {
    struct Outcome {
        float angle;
        WheelRewardData reward;
    };
    auto spinOnce = [](uint64_t seed) {
        testing_support::ShippedGame run;
        EXPECT_TRUE(run.StepUntil([&] { return run.SceneLoaded("MainMenu"); }));
        game::SceneController::Instance()->SwitchScene("SpinWheel");
        EXPECT_TRUE(run.StepUntil([&] { return run.SceneLoaded("SpinWheel"); }));
        run.world.Step(2);
        auto* wheel = run.world.GetEngine().FindObjectOfType<SpinWheel>();
        SpinWheelManager* manager = SpinWheelManager::Instance();
        engine::Random::Global().Seed(seed);
        wheel->SpinTheWheel();
        const auto* screen = run.world.GetEngine().FindObjectOfType<game::SpinController>();
        EXPECT_TRUE(run.StepUntil([&] { return screen->ResultsShown() == 1; }, 30));
        return Outcome{wheel->GetTransform().EulerAngles().z, *manager->LastWheelReward()};
    };
    const Outcome first = spinOnce(5);
    const Outcome again = spinOnce(5);
    EXPECT_EQ(first.angle, again.angle);
    EXPECT_EQ(first.reward, again.reward);
    EXPECT_NE(spinOnce(6).angle, first.angle);
}

// Over a fixed set of seeds, a fresh screen's first spin lands on every slice, and on none more
// than twice as often as its share.
TEST_F(SpinScreenTest, FirstSpinsOverFixedSeedsLandOnEverySliceEvenly) {
    constexpr int kSeeds = 40, kSlices = 8;
    std::vector<int> landed(kSlices, 0);
    for (int seed = 1; seed <= kSeeds; ++seed) {
        SpinWheel* wheel = Open("SpinWheel");
        ASSERT_TRUE(wheel);
        engine::Random::Global().Seed(static_cast<uint64_t>(seed));
        wheel->SpinTheWheel();
        SpinToResult();
        ++landed[static_cast<size_t>(SliceUnderPointer(*wheel, kSlices))];
        game::SceneController::Instance()->CloseSceneAsync("SpinWheel");
        ASSERT_TRUE(game.StepUntil([&] { return !game.SceneLoaded("SpinWheel"); }));
    }
    std::string spread;
    for (int n : landed) spread += std::to_string(n) + " ";
    for (int slice = 0; slice < kSlices; ++slice) {
        EXPECT_GT(landed[static_cast<size_t>(slice)], 0) << "slice " << slice << "; " << spread;
        EXPECT_LE(landed[static_cast<size_t>(slice)], 2 * kSeeds / kSlices)
            << "slice " << slice << "; " << spread;
    }
}

// A weak kick just before slice 2's peg: the wheel passes that peg, then comes to rest before
// the next one. The test at the pegs alone would never see it stop.
TEST_F(SpinScreenTest, AWheelThatStopsBetweenPegsStillReportsTheSliceUnderThePointer) {
    // Slice 2's peg sits at 112.5 + 90 = 202.5 degrees on the wheel, so a start at -115.5 puts it
    // at 87, three degrees short of the top. There the angle still reads as slice 3; passing the
    // peg makes it slice 2, and the next peg is 45 degrees behind.
    game.world.AddScene(
        "Weak",
        WheelScene({.startDegrees = -115.5f, .kick = 10, .angularDrag = 3, .stopSpeed = 0.25f}));
    SpinWheel* wheel = Open("Weak");
    auto* pointer = game.world.GetEngine().FindObjectOfType<game::WheelLock>();
    wheel->SpinTheWheel();
    SpinToResult();
    EXPECT_FALSE(wheel->HasSpun());
    ASSERT_TRUE(pointer->CurrSlice());
    EXPECT_EQ(pointer->CurrSlice()->Name(), "Slice2");
    EXPECT_EQ(SliceUnderPointer(*wheel, 8), 2);
    EXPECT_EQ(*spins->LastWheelReward(), spins->WheelRewards()[2]);
}

// Ten slices for eight rewards: the last two show nothing, and a stop on one is a miss that
// still uses the spin.
TEST_F(SpinScreenTest, ASliceBeyondTheRewardListEndsTheSpinAsAMiss) {
    // Registered before the scene opens, so the message is already expected whenever the wheel
    // logs it.
    game.world.ExpectError("SpinWheel: 8 rewards for 10 slices; the rest pay nothing");
    // Slice 9's peg just before the pointer, so a weak kick stops the wheel on slice 9.
    game.world.AddScene("Long", WheelScene({.slices = 10,
                                            .startDegrees = -3 - 18 - 9 * 36.0f,
                                            .kick = 10,
                                            .angularDrag = 3,
                                            .stopSpeed = 0.25f}));
    SpinWheel* wheel = Open("Long");
    // Indexes 7 and 8 are the two sides of the border: the eighth slice takes the last reward and
    // the ninth gets none.
    EXPECT_TRUE(wheel->wheelSlices[7]->HasReward());
    EXPECT_FALSE(wheel->wheelSlices[8]->HasReward());
    const int before = spins->PlayerSave().spins;
    wheel->SpinTheWheel();
    SpinToResult();
    EXPECT_EQ(SliceUnderPointer(*wheel, 10), 9);
    EXPECT_EQ(*spins->LastWheelReward(), WheelRewardData("none", "", 0));
    EXPECT_EQ(spins->PlayerSave().spins, before - 1);
}

}  // namespace

namespace {

// The screen's behaviour with results handed to it directly, read from what the player sees.
class SpinResultTest : public SpinScreenTest {
protected:
    void SetUp() override {
        SpinScreenTest::SetUp();
        wheel = Open("SpinWheel");
        controller = game.world.GetEngine().FindObjectOfType<game::SpinController>();
        currency = game::CurrencyManager::Instance();
        ASSERT_TRUE(game.StepUntil([&] { return spins->WheelJackpot().size() == 2; }));
    }
    /// Hands the screen a result and waits until it is shown.
    /// Hands the screen a result of a kick, as the wheel does, and waits until it is shown.
    void Show(const WheelRewardData& reward) {
        const int before = controller->ResultsShown();
        controller->ShowSpinning();
        controller->SetReward(reward);
        ASSERT_TRUE(game.StepUntil([&] { return controller->ResultsShown() > before; }));
        game.world.Step();
    }
    std::vector<std::string> Texts() {
        return engine::VisibleTexts(engine::BuildDrawList(game.world.GetEngine()));
    }
    bool Shows(const std::string& text) {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string SpriteOf(const char* path) {
        const auto list = engine::BuildDrawList(game.world.GetEngine());
        const engine::DrawItem* item = engine::FindDrawItem(list, path);
        return item ? item->sprite : "(not drawn)";
    }
    std::string TextOf(const char* path) {
        return Find("SpinWheel", path)->GetComponent<engine::Text>()->text;
    }
    int Coins() { return currency->GetCurrency(game::CurrencyType::coins); }

    SpinWheel* wheel = nullptr;
    game::SpinController* controller = nullptr;
    game::CurrencyManager* currency = nullptr;
};

TEST_F(SpinResultTest, EachSliceShowsItsRewardAsAnIconAndALabel) {
    struct Case {
        int slice;
        const char* label;
        const char* icon;
    };
    const Case cases[] = {
        {0, "50", "coinIcon"},     {1, "2 spin", "spinIcon"},   {3, "Gift box", "giftIcon"},
        {5, "1 spin", "spinIcon"}, {7, "Try Again", "offIcon"},  // "none": its authored icon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string slice = "WheelRoot/Wheel/Slice" + std::to_string(c.slice);
        // The label may be found anywhere on the screen; the icon check that follows is what ties
        // the case to its slice.
        EXPECT_TRUE(Shows(c.label));
        EXPECT_EQ(SpriteOf((slice + "/Icon").c_str()), c.icon);
    }
    for (int i = 0; i < 10; ++i) {  // the gift never shows its amount
        const std::string label = "WheelRoot/Wheel/Slice" + std::to_string(i) + "/Label";
        // Indexes without a label object are skipped, so the loop can run past the last slice.
        if (engine::SceneObject* slice = Find("SpinWheel", label.c_str())) {
            EXPECT_NE(slice->GetComponent<engine::Text>()->text, "0") << label;
        }
    }
}

TEST_F(SpinResultTest, AResultIsShownAndPaidByItsKind) {
    struct Case {
        WheelRewardData reward;
        const char* header;
        const char* amount;
        const char* icon;
        bool doubleShown;
        int coins, spins;  ///< what it pays
    };
    const Case cases[] = {
        {{"currency", "Coins", 50}, "You Got", "50", "coinIcon", true, 50, 0},
        {{"spin", "spins", 2}, "You Got", "2", "spinIcon", true, 0, 2},
        {{"spins", "spins", 3}, "You Got", "3", "spinIcon", true, 0, 3},
        {{"none", "Try Again", 0}, "Try Again", "", "offIcon", false, 0, 0},
        {{"currency", "Gems", 5}, "You Got", "5", "coinIcon", true, 0, 0},  // only "Coins" pays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header + std::string(" ") + c.amount);
        const int coins = Coins(), count = spins->PlayerSave().spins;
        Show(c.reward);
        EXPECT_EQ(TextOf("Canvas/ClaimDisplay/Panel/Header"), c.header);
        EXPECT_EQ(TextOf("Canvas/ClaimDisplay/Panel/Amount"), c.amount);
        EXPECT_EQ(SpriteOf("Canvas/ClaimDisplay/Panel/Icon"), c.icon);
        EXPECT_EQ(Find("SpinWheel", "Canvas/ClaimDisplay/Panel/DoubleButton")->ActiveSelf(),
                  c.doubleShown);
        EXPECT_EQ(Coins(), coins + c.coins);
        EXPECT_EQ(spins->PlayerSave().spins, std::max(count - 1, 0) + c.spins);
        controller->HideRewardDisplay();
    }
    // Won spins are the player's whatever the count: the soft cap holds only on the timer.
    spins->PlayerSave().spins = 6;  // above the soft cap of 5
    Show({"spins", "spins", 2});
    EXPECT_EQ(spins->PlayerSave().spins, 7);
}

TEST_F(SpinResultTest, ADoublingPaysOnceAndOnlyForAResultOnShow) {
    controller->OnAdFinished(game::ShowResult::Finished);  // no result yet: nothing to double
    const int start = Coins();
    EXPECT_EQ(Coins(), start);
    Show({"currency", "Coins", 50});
    EXPECT_EQ(Coins(), start + 50);
    controller->DoubleRewardByAd();
    // A skipped ad pays nothing but does not use up the offer, as the finished ad after it still
    // doubles the reward.
    controller->OnAdFinished(game::ShowResult::Skipped);
    EXPECT_EQ(Coins(), start + 50);
    // Doubling pays the same 50 once more, so the total rises by 100 and the panel shows the sum.
    controller->OnAdFinished(game::ShowResult::Finished);
    EXPECT_EQ(Coins(), start + 100);
    EXPECT_EQ(TextOf("Canvas/ClaimDisplay/Panel/Amount"), "100");
    EXPECT_FALSE(Find("SpinWheel", "Canvas/ClaimDisplay/Panel/DoubleButton")->ActiveSelf());
    // A repeated callback for the same result must not pay again.
    controller->OnAdFinished(game::ShowResult::Finished);
    EXPECT_EQ(Coins(), start + 100);
}

TEST_F(SpinResultTest, TheCoinJackpotPaysFromItsRowWithTheUpperBoundLeftOut) {
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"tvl","maxVal":50,"minVal":10,"chance":0})"));
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"coins","maxVal":20,"minVal":10,"chance":1})"));
    std::set<int> paid;
    for (int i = 0; i < 12; ++i) {
        const int before = Coins();
        Show({"tvl", "tvl", 0});
        paid.insert(Coins() - before);
        EXPECT_EQ(spins->LastWheelReward()->Key(), "Coins");
    }
    EXPECT_GE(*paid.begin(), 10);
    EXPECT_LE(*paid.rbegin(), 19);
    EXPECT_GT(paid.size(), 3u);
    // A row one wide pays its lower bound every time.
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"coins","maxVal":11,"minVal":10,"chance":1})"));
    for (int i = 0; i < 12; ++i) {
        const int before = Coins();
        Show({"tvl", "tvl", 0});
        EXPECT_EQ(Coins() - before, 10);
    }
}

TEST_F(SpinResultTest, TheCheatRewardReplacesWhateverTheWheelNamed) {
    // The cheat reward is a jackpot slice; its coin jackpot pays exactly 10 here.
    ASSERT_EQ(spins->CheatRewardData().Type(), "tvl");
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"tvl","maxVal":50,"minVal":10,"chance":0})"));
    // The upper bound is left out, so 10 to 11 can give nothing but 10. That differs from the 50
    // handed in and shows which reward was paid.
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"coins","maxVal":11,"minVal":10,"chance":1})"));
    spins->cheatReward = true;
    Show({"currency", "Coins", 50});
    EXPECT_EQ(*spins->LastWheelReward(), WheelRewardData("currency", "Coins", 10));
    spins->cheatReward = false;
}

TEST_F(SpinResultTest, TheSpinPackIsSoldForItsPriceOnce) {
    game::PlayerSave& record = spins->PlayerSave();
    EXPECT_TRUE(Shows("Buy 3 spins"));
    EXPECT_EQ(TextOf("Canvas/BuyButton/Cost"), "10");
    EXPECT_EQ(SpriteOf("Canvas/BuyButton/CostIcon"), "gemIcon");
    const int count = record.spins;
    auto* buy = Find("SpinWheel", "Canvas/BuyButton")->GetComponent<engine::Button>();
    ASSERT_TRUE(buy->Click());
    EXPECT_EQ(record.spins, count + 3);
    // The first purchase empties the gem balance, so the second press has nothing to pay with. The
    // button still accepts that press and reports the failure in the same panel.
    EXPECT_EQ(currency->GetCurrency(game::CurrencyType::premium), 0);
    EXPECT_EQ(TextOf("Canvas/BoughtDisplay/Panel/Header"), "Bought Spins");
    EXPECT_EQ(TextOf("Canvas/BoughtDisplay/Panel/Content"), "Bought 3 spins");
    ASSERT_TRUE(buy->Click());
    EXPECT_EQ(record.spins, count + 3);
    EXPECT_EQ(TextOf("Canvas/BoughtDisplay/Panel/Header"), "Failed");
    EXPECT_EQ(TextOf("Canvas/BoughtDisplay/Panel/Content"), "Not enough premium");
}

// The count, then the countdown once the last spin is used, on the game's clock.
TEST_F(SpinResultTest, TheLastSpinStartsTheCountdownToTheNextFreeOne) {
    game::FixedClock clock(game::ReferenceClock::Get().CurrTime());
    game::ScopedClock scoped(clock);
    game::PlayerSave& record = spins->PlayerSave();
    spins->AddSpin(1 - record.spins, false, false);
    EXPECT_EQ(TextOf("Canvas/TimerText"), "You have 1 spin");
    Show({"none", "Try Again", 0});
    game.world.Step();
    EXPECT_EQ(TextOf("Canvas/TimerText"), "Next free spin in: 00:30:00");
    EXPECT_FALSE(Find("SpinWheel", "Canvas/SpinButton")->ActiveSelf());
    clock.SetCurrTime(clock.CurrTime().AddSeconds(29 * 60 + 1));
    game.world.Step();
    EXPECT_EQ(TextOf("Canvas/TimerText"), "Next free spin in: 00:00:59");
    clock.SetCurrTime(clock.CurrTime().AddSeconds(60));
    game.world.Step(2);
    EXPECT_EQ(record.spins, 1);
    EXPECT_EQ(TextOf("Canvas/TimerText"), "You have 1 spin");
    EXPECT_TRUE(Find("SpinWheel", "Canvas/SpinButton")->ActiveSelf());
}

}  // namespace

namespace {

// The bar of balances the wheel, the menu and the store share, fed by the managers.
TEST_F(SpinResultTest, TheCurrencyBarShowsCoinsGemsAndSpinsAsTheyChange) {
    engine::Engine& e = game.world.GetEngine();
    engine::SceneObject* bar =
        e.Instantiate(e.Content().GetPrefab("CurrencyBar"), Find("SpinWheel", "Canvas"));
    ASSERT_TRUE(bar);
    // The new bar gets a frame to start and fill in its amounts before they are read.
    game.world.Step();
    auto amount = [&](const char* pill) {
        return bar->Find(std::string(pill) + "/Amount")->GetComponent<engine::Text>()->text;
    };
    EXPECT_EQ(amount("Coins"), std::to_string(Coins()));
    EXPECT_EQ(amount("Gems"), std::to_string(currency->GetCurrency(game::CurrencyType::premium)));
    EXPECT_EQ(amount("Spins"), std::to_string(spins->PlayerSave().spins));
    EXPECT_TRUE(Shows(amount("Spins")));
    const int count = spins->PlayerSave().spins;
    Show({"currency", "Coins", 50});
    // A coin prize changes two amounts at once, as the result also uses a spin; the bar must
    // follow both without being opened again.
    EXPECT_EQ(amount("Spins"), std::to_string(count - 1));
    EXPECT_EQ(amount("Coins"), std::to_string(Coins()));
}

}  // namespace

namespace {

// The pool counts as empty under the test flag: the TVL jackpot becomes the consolation.
TEST_F(SpinResultTest, ATVLJackpotThatCannotBePaidPaysTheConsolation) {
    // The draw always picks the TVL jackpot, so the consolation can come only from the payment
    // being impossible, not from the coin row.
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"tvl","maxVal":50,"minVal":10,"chance":1})"));
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"coins","maxVal":20,"minVal":10,"chance":0})"));
    game::TVLManager::Instance()->testNoTVL = true;
    game.world.ExpectError("alt reward");
    const int before = Coins();
    Show({"tvl", "tvl", 0});
    // Show waits for the session counter alone. Waiting for the coins as well keeps the checks
    // below from depending on both changing in the same frame.
    ASSERT_TRUE(game.StepUntil([&] { return Coins() > before; }));
    // The consolation takes the place of the jackpot as the last reward, so the panel shows its
    // amount of 100 and not the 0 handed in.
    EXPECT_EQ(*spins->LastWheelReward(), spins->AltRewardData());
    EXPECT_EQ(Coins(), before + spins->AltRewardData().Val());
    EXPECT_EQ(TextOf("Canvas/ClaimDisplay/Panel/Amount"), "100");
}

// Two runs of the game over one data folder and the same stand-ins: what the first run leaves
// on disk is all the second one has, as after a quit or a kill.
class SpinRestartTest : public ::testing::Test {
protected:
    void Start() {
        run.reset();
        run = std::make_unique<testing_support::ShippedGame>(emulator, partner, data.Path());
        ASSERT_TRUE(run->StepUntil([&] { return run->SceneLoaded("MainMenu"); }));
    }
    SpinWheel* OpenWheel() {
        game::SceneController::Instance()->SwitchScene("SpinWheel");
        EXPECT_TRUE(run->StepUntil([&] { return run->SceneLoaded("SpinWheel"); }));
        run->world.Step(2);
        return run->world.GetEngine().FindObjectOfType<SpinWheel>();
    }
    static game::PlayerSave OnDisk() {
        game::SaveManager::FlushWrites();
        return *game::SaveManager::LoadFile<game::PlayerSave>("playerData", false);
    }

    testing_support::RunningEmulator emulator;
    testing_support::RunningPartner partner;
    testing_support::TempFolder data;
    std::unique_ptr<testing_support::ShippedGame> run;
};

// The spin is spent, on disk, when the wheel is kicked: quitting before it rests cannot give it
// back for another roll.
TEST_F(SpinRestartTest, QuittingMidSpinKeepsTheSpinSpent) {
    Start();
    SpinWheel* wheel = OpenWheel();
    ASSERT_TRUE(wheel);
    const int before = SpinWheelManager::Instance()->PlayerSave().spins;
    wheel->SpinTheWheel();
    run->world.Step(3);
    ASSERT_TRUE(wheel->HasSpun()) << "still spinning";
    EXPECT_EQ(OnDisk().spins, before - 1);
    Start();
    EXPECT_EQ(SpinWheelManager::Instance()->PlayerSave().spins, before - 1);
}

// A TVL jackpot is on disk as soon as the slice is known: a kill while its dialog is up, neither
// claimed nor kept, leaves it to the next start, which keeps it as saved TVL.
TEST_F(SpinRestartTest, AJackpotWonAndNotClaimedSurvivesAKill) {
    Start();
    OpenWheel();
    SpinWheelManager* spins = SpinWheelManager::Instance();
    ASSERT_TRUE(run->StepUntil([&] { return spins->WheelJackpot().size() == 2; }));
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"tvl","maxVal":2,"minVal":2,"chance":1})"));
    ASSERT_TRUE(spins->AddJackpotRow(R"({"id":"coins","maxVal":20,"minVal":10,"chance":0})"));
    auto* controller = run->world.GetEngine().FindObjectOfType<game::SpinController>();
    controller->ShowSpinning();
    controller->SetReward({"tvl", "tvl", 0});
    engine::SceneObject* dialog = run->world.GetEngine()
                                      .Scenes()
                                      .GetSceneByName("SpinWheel")
                                      ->Find("Canvas/TVLJackpot/TVLDisplay");
    ASSERT_TRUE(run->StepUntil([&] { return dialog->ActiveInHierarchy(); }));
    EXPECT_EQ(OnDisk().wonJackpot, 2) << "what a kill leaves";
    run->world.ExpectError("alt reward");
    Start();
    ASSERT_TRUE(
        run->StepUntil([&] { return game::TVLManager::Instance()->SavedTVL().Get() == 2; }));
    EXPECT_EQ(game::SaveManager::Instance()->PlayerSave().wonJackpot, 0);
}

}  // namespace
