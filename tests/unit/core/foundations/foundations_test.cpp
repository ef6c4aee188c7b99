// Managers, data tables, masked integers and utilities.
#include <gtest/gtest.h>

#include "engine/content/reflect.h"
#include "engine/core/camera.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/foundations/base_data.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/secure_int.h"
#include "game/foundations/utilities.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace game {

// Two manager types with nothing of their own, so that the tests can show that each type keeps its
// own instance and shutdown flag.
class AlphaManager : public BaseManager<AlphaManager> {};
class BetaManager : public BaseManager<BetaManager> {};

}  // namespace game

namespace {

using game::AlphaManager;
using game::BetaManager;

struct ManagerTest : ::testing::Test {
    TestWorld world;
    // The types must be registered before a scene that names them is loaded. Boot holds both
    // managers, and Empty provides a scene in which they are absent.
    void SetUp() override {
        engine::RegisterComponent<AlphaManager>(world.GetEngine().GetRegistry(), "AlphaManager");
        engine::RegisterComponent<BetaManager>(world.GetEngine().GetRegistry(), "BetaManager");
        world.AddScene("Boot", R"({ "objects": [ { "name": "Managers",
            "components": [ { "type": "AlphaManager" }, { "type": "BetaManager" } ] } ] })");
        world.AddScene("Empty", R"({ "objects": [] })");
    }
};

// Instance() does not remember a failed lookup: two calls log two errors. ManagerRef, tested next,
// is the form for asking every frame.
TEST_F(ManagerTest, MissingManagerIsReportedOnEveryCall) {
    world.LoadScene("Empty");
    world.ExpectError("AlphaManager not found in scene!");
    EXPECT_EQ(AlphaManager::Instance(), nullptr);
    EXPECT_EQ(AlphaManager::Instance(), nullptr);
    EXPECT_EQ(world.LogCapture().Count(engine::LogLevel::Error), 2u);
}

// A handle asked every frame: each absence costs one line, and the manager is found again
// once it is back.
TEST_F(ManagerTest, ManagerRefReportsEachAbsenceOnceAndFindsTheManagerAgain) {
    world.LoadScene("Empty");
    world.ExpectError("AlphaManager not found in scene!");
    game::ManagerRef<AlphaManager> alpha;
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(alpha.Get(), nullptr);
        // With no manager, Or returns its first argument and does not run the function, so -1
        // comes back and not 1.
        EXPECT_EQ(alpha.Or(-1, [](AlphaManager&) { return 1; }), -1);
    }
    // Ten lookups over five frames cost a single line.
    EXPECT_EQ(world.LogCapture().Count(engine::LogLevel::Error), 1u);

    world.LoadScene("Boot");
    ASSERT_NE(alpha.Get(), nullptr);
    EXPECT_EQ(alpha.Or(-1, [](AlphaManager&) { return 1; }), 1);

    // Unloading destroys the manager and sets its shutdown flag, so this second absence is
    // reported with a different message from the first.
    world.GetEngine().Scenes().UnloadSceneAsync("Boot");
    world.Step(2);
    world.ExpectError("AlphaManager is now shutting down! Returning null");
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(alpha);
    // One line for each of the two absences; the five checks in the loop add one between them.
    EXPECT_EQ(world.LogCapture().Count(engine::LogLevel::Error), 2u);

    world.LoadScene("Boot");
    // Comparing with a fresh search shows that the handle holds the new manager and not a pointer
    // to the destroyed one.
    EXPECT_EQ(alpha.Get(), world.GetEngine().FindObjectOfType<AlphaManager>());
    EXPECT_NE(alpha.Get(), nullptr);
}

TEST_F(ManagerTest, InstanceIsCachedAndRefreshedAfterTheManagerIsReplaced) {
    world.LoadScene("Boot");
    AlphaManager* first = AlphaManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(AlphaManager::IsShuttingDown());
    EXPECT_EQ(AlphaManager::Instance(), first);

    // A restart: the old managers are destroyed (flag set), the new ones enabled (flag cleared).
    world.GetEngine().Scenes().LoadScene("Boot");
    world.Step();
    AlphaManager* second = AlphaManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(AlphaManager::IsShuttingDown());
    // The new manager is compared with what the scene really holds. Comparing it with `first`
    // would prove little, since the new object may get the old address.
    EXPECT_EQ(second, world.GetEngine().FindObjectOfType<AlphaManager>());
}

TEST_F(ManagerTest, QuitShutsDownEachTypeOnItsOwn) {
    world.LoadScene("Boot");
    AlphaManager* alpha = AlphaManager::Instance();
    ASSERT_NE(alpha, nullptr);
    // Calling the quit handler directly sets the flag while the component stays alive, which
    // separates the flag from destruction.
    alpha->OnApplicationQuit();
    EXPECT_TRUE(AlphaManager::IsShuttingDown());
    EXPECT_FALSE(BetaManager::IsShuttingDown());
    world.ExpectError("AlphaManager is now shutting down! Returning null");
    EXPECT_EQ(AlphaManager::Instance(), nullptr) << "even though the component still exists";
    EXPECT_NE(BetaManager::Instance(), nullptr);
    // It must be disabled first, because enabling takes effect only as a change from disabled to
    // enabled.
    alpha->SetEnabled(false);
    alpha->SetEnabled(true);
    EXPECT_FALSE(AlphaManager::IsShuttingDown()) << "enabling a manager clears the flag";
}

// The base part comes first when a row is written in braces: {{"default"}, 1} sets the id and then
// the value.
struct Row : game::BaseData {
    int value = 0;
};
class RowDatabase : public game::BaseDatabase<Row> {};

TEST(BaseDatabaseTest, LimitsAndFirstMatchLookups) {
    RowDatabase table;
    table.data = {{{"default"}, 1}, {{"default"}, 2}};
    EXPECT_EQ(table.ListCount(), 2);
    // The argument is compared with the row count: with two rows, 2 is reached and 1 is not.
    EXPECT_TRUE(table.LimitReached(2));
    EXPECT_FALSE(table.LimitReached(1));
    ASSERT_NE(table.GetFile("default"), nullptr);
    // Of two rows with the same id, the first one wins. Ids are also case-sensitive, so "Default"
    // finds nothing.
    EXPECT_EQ(table.GetFile("default")->value, 1);
    EXPECT_EQ(table.GetFile("Default"), nullptr);
}

TEST(SecureIntTest, MasksTheValueAndNotifiesOnlyOnChange) {
    game::SecureInt n(5);
    int changes = 0;
    engine::ScopedConnection onChanged = n.OnChanged().Sink().Connect([&] { ++changes; });
    EXPECT_EQ(n.Get(), 5);
    EXPECT_EQ(n.valOut, 5);
    // valOut mirrors the plain value, while the stored form must differ from it.
    EXPECT_NE(n.MaskedValue(), 5);
    // Setting the current value and adding zero are not changes, so listeners stay silent.
    n.Set(5);
    n.Increment(0);
    EXPECT_EQ(changes, 0);
    n.Set(6);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(n.valOut, 6);

    game::SecureInt copy = n;  // copies the listeners too
    // The copy goes from 6 to 7 and calls the listener that was attached to `n`, which raises the
    // count to 2.
    copy.Increment(1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(int(copy), 7);
    EXPECT_EQ(copy.ToString(), "7");

    game::SecureInt wrap(2147483647);
    wrap.Increment(1);
    // The sum wraps round to the lowest int. It is written as a subtraction because 2147483648
    // does not fit an int literal.
    EXPECT_EQ(wrap.Get(), -2147483647 - 1);

    n.valOut = 40;  // as the serializer leaves it
    // Takes the value the serializer wrote to valOut into the masked store; Get() reads the masked
    // form.
    n.OnAfterDeserialize();
    EXPECT_EQ(n.Get(), 40);
}

TEST(UtilitiesTest, StringToInt) {
    auto capture = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink scope(capture);
    // Surrounding spaces and a single sign are accepted, up to the largest int. One more,
    // 2147483648, is among the failures below.
    const std::pair<const char*, int> good[] = {
        {" 42 ", 42}, {"-7", -7}, {"+3", 3}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(game::Utilities::StringToInt(text), value) << text;
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 0u);
    for (const char* bad : {"4.2", "", "2147483648", "12a", "+-1", "--1"}) {
        capture->Clear();
        // A failure returns 0, the same as a parsed "0", so only the log line tells them apart.
        EXPECT_EQ(game::Utilities::StringToInt(bad), 0) << bad;
        EXPECT_TRUE(capture->Contains(engine::LogLevel::Error,
                                      std::string("Cannot parse ") + bad + " to int! Returning 0"));
    }
}

TEST(UtilitiesTest, RandomizeDataHonoursWeights) {
    // A fixed seed makes the draws repeatable, so the statistical check below gives the same
    // result on each run.
    engine::Random::Global().Seed(7);
    // An entry of weight 0 must not be drawn, even though it comes first.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(game::Utilities::RandomizeData({"a", "b"}, {0, 3}), "b");
    // When the weights add up to 0 there is nothing to choose, and the result is the empty string.
    EXPECT_EQ(game::Utilities::RandomizeData({"a"}, {0}), "");
    int a = 0;
    for (int i = 0; i < 4000; ++i) a += game::Utilities::RandomizeData({"a", "b"}, {1, 3}) == "a";
    // Weights 1 and 3 give "a" a share of 1 / (1 + 3) = 0.25, about 1000 of the 4000 draws, with
    // 120 either way allowed.
    EXPECT_NEAR(a / 4000.0, 0.25, 0.03);
}

TEST(UtilitiesTest, ScreenTestsUseTheMainCamera) {
    TestWorld world;
    // Orthographic size 5 on a 1080x1920 screen: the view spans x in [-2.8125, 2.8125], y in [-5,
    // 5].
    world.AddScene("S",
                   R"({ "objects": [ { "name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [ { "type": "Camera", "orthographicSize": 5 } ] } ] })");
    world.LoadScene("S");
    // The edge itself counts as inside: y = 5 passes and 5.01 does not.
    EXPECT_TRUE(game::Utilities::InScreenBounds({0, 5, 0}, "y"));
    EXPECT_FALSE(game::Utilities::InScreenBounds({0, 5.01f, 0}, "y"));
    EXPECT_FALSE(game::Utilities::InScreenBounds({3, 0, 0}, "x"));
    world.ExpectError("Not valid input! Returning true");
    // An unknown axis logs an error and answers true, even for a point far outside the view.
    EXPECT_TRUE(game::Utilities::InScreenBounds({100, 100, 0}, "z"));

    // x and y are pulled back to the nearest edge, 10 to 2.8125 and -20 to -5, and z passes
    // through unchanged.
    const glm::vec3 clamped = game::Utilities::ClampToScreen({10, -20, 3}, false);
    EXPECT_NEAR(clamped.x, 2.8125f, 1e-4);
    EXPECT_NEAR(clamped.y, -5.0f, 1e-4);
    EXPECT_NEAR(clamped.z, 3.0f, 1e-4);
    // Pixel (1080, 960) is the right edge at half height, which maps to x = 2.8125 and y = 0.
    const glm::vec2 p = game::Utilities::GetScreenToWorld({1080, 960});
    EXPECT_NEAR(p.x, 2.8125f, 1e-4);
    EXPECT_NEAR(p.y, 0.0f, 1e-4);
}

TEST(ContentTest, IconTablesLoadFromContent) {
    TestWorld world;
    world.AddAsset(
        "icons",
        R"({ "type": "IconDatabase", "data": [ { "id": "checkIcon", "m_iconSprite": "tick" } ] })");
    auto* icons = world.GetEngine().Content().GetAsset<game::IconDatabase>("icons");
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->GetFile("checkIcon")->IconSprite().name, "tick");
    // IdAsInt parses the id as a number, so a textual id gives 0 and logs the error expected
    // below.
    EXPECT_EQ(icons->GetFile("checkIcon")->IdAsInt(), 0);
    world.ExpectError("Cannot parse checkIcon to int! Returning 0");
}

}  // namespace
