// Content: every field kind, references, click bindings, and the errors broken content gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

// Registers a handful of small types with the engine's registry, then pushes JSON through the
// content library and checks what comes out. Good scenes are loaded and their values read back
// from live components, with Target writing down the calls bound to it. Broken scenes go in
// through AddSceneText, and the returned error is compared word for word. The last test loads a
// whole folder from disk. A type must be registered before content that names it is added, or its
// name is reported as unknown.
enum class Mood { Calm, Angry };

struct Reward {
    std::string id;
    int amount = 0;
};

class Table : public engine::Asset {
public:
    std::vector<Reward> data;
};

// Each method appends its name and argument to one list, so a single comparison shows which calls
// arrived, in what order and with what value. The signatures cover a call with no argument, with
// text and with a whole number.
class Target : public engine::Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Say(std::string text) { calls.push_back("Say " + text); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
};

// Holds one member for each kind of field set from JSON. The numbers, the flag, the text and the
// mood start at values that differ from those in the first test's scene, so a field the loader
// skipped shows up as a failed check.
class Kinds : public engine::Component {
public:
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Mood mood = Mood::Calm;
    glm::vec2 v2{0};
    glm::vec3 v3{0};
    engine::Color color;
    std::vector<int> list;
    std::vector<Reward> rewards;
    // A Ref is written in JSON as an object path. A Ref to SceneObject yields the object itself,
    // while a Ref to a component type yields that component on the object, and an object without
    // one is an error.
    engine::Ref<engine::SceneObject> object;
    engine::Ref<Target> target;
    engine::Ref<Target> self;
    engine::Prefab prefab;
    // Set to the loaded asset whose name the JSON gives; this class does not free it.
    Table* table = nullptr;
    engine::ActionList actions;
};

void Register(engine::Registry& r) {
    // Error messages list the names in this order. JSON may also give the number behind a name: 1
    // is taken as Angry, while 2 is refused.
    engine::RegisterEnum<Mood>(r, "Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    engine::RegisterRecord<Reward>(r, "Reward")
        .Field("id", &Reward::id)
        .Field("amount", &Reward::amount);
    // Content must use the registered name RewardTable as its type, not the class name Table.
    engine::RegisterAsset<Table>(r, "RewardTable").Field("data", &Table::data);
    // An action names its method as type, dot, method, as in "Target.Say", so changing one of
    // these strings breaks the scenes that call it.
    engine::RegisterComponent<Target>(r, "Target")
        .Method("Ping", &Target::Ping)
        .Method("Say", &Target::Say)
        .Method("Count", &Target::Count);
    engine::RegisterComponent<Kinds>(r, "Kinds")
        .Field("i", &Kinds::i)
        .Field("f", &Kinds::f)
        .Field("b", &Kinds::b)
        .Field("s", &Kinds::s)
        .Field("mood", &Kinds::mood)
        .Field("v2", &Kinds::v2)
        .Field("v3", &Kinds::v3)
        .Field("color", &Kinds::color)
        .Field("list", &Kinds::list)
        .Field("rewards", &Kinds::rewards)
        .Field("object", &Kinds::object)
        .Field("target", &Kinds::target)
        .Field("self", &Kinds::self)
        .Field("prefab", &Kinds::prefab)
        .Field("table", &Kinds::table)
        .Field("actions", &Kinds::actions);
}

struct ContentTest : ::testing::Test {
    TestWorld world;
    // Initialised from world, which therefore has to be declared first: members are set up in
    // declaration order.
    engine::ContentLibrary& content = world.GetEngine().Content();
    void SetUp() override {
        Register(world.GetEngine().GetRegistry());
        // The scene in the first test names this table and the Coin template. A name the library
        // does not hold is an error, so both go in before the scene does.
        world.AddAsset("rewards",
                       R"({ "type": "RewardTable", "data": [ { "id": "coin", "amount": 5 } ] })");
        world.AddPrefab("Coin", R"({ "name": "Coin" })");
    }
};

TEST_F(ContentTest, SetsEveryFieldKindAndResolvesReferences) {
    // Holder stands before the UI tree it points into, and its own Target stands after Kinds. The
    // references therefore resolve only if they are looked up once the whole scene is known, not
    // while each component is read.
    world.AddScene("S", R"({ "objects": [
      { "name": "Holder", "components": [
        { "type": "Kinds", "i": -3, "f": 2.5, "b": true, "s": "hi", "mood": "Angry", "v2": [1, 2],
          "v3": [1, 2, 3], "color": "#ff000080", "list": [1, 2, 3], "rewards": [ { "id": "a", "amount": 2 } ],
          "object": "UI/Panel", "target": "UI/Panel/Btn", "self": ".", "prefab": "Coin", "table": "rewards",
          "actions": [ { "target": "UI/Panel/Btn", "call": "Target.Ping" },
                       { "target": ".", "call": "Target.Say", "arg": "hello" } ] },
        { "type": "Target" } ] },
      { "name": "UI", "children": [ { "name": "Panel", "children": [
          { "name": "Btn", "components": [ { "type": "Target" },
            { "type": "Button", "onClick": [ { "target": "UI/Panel/Btn", "call": "Target.Count", "arg": 7 } ] } ] } ] } ] } ] })");
    engine::Scene& scene = world.LoadScene("S");
    auto* k = scene.Find("Holder")->GetComponent<Kinds>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->i, -3);
    EXPECT_FLOAT_EQ(k->f, 2.5f);
    EXPECT_TRUE(k->b);
    EXPECT_EQ(k->s, "hi");
    EXPECT_EQ(k->mood, Mood::Angry);
    EXPECT_EQ(k->v2, glm::vec2(1, 2));
    EXPECT_EQ(k->v3, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(k->color.r, 1.0f);
    // The last two hex digits of the colour are alpha: 80 in hex is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(k->color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(k->list, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(k->rewards.size(), 1u);
    EXPECT_EQ(k->rewards[0].amount, 2);
    EXPECT_EQ(k->object.Get(), scene.Find("UI/Panel"));
    Target* btnTarget = scene.Find("UI/Panel/Btn")->GetComponent<Target>();
    EXPECT_EQ(k->target.Get(), btnTarget);
    // The path "." means the object that holds the component, here Holder, so the Target beside
    // Kinds is found.
    EXPECT_EQ(k->self.Get(), scene.Find("Holder")->GetComponent<Target>());
    EXPECT_EQ(k->prefab.Name(), "Coin");
    ASSERT_NE(k->table, nullptr);
    EXPECT_EQ(k->table->data[0].id, "coin");

    // Runs both bound actions. They go to different objects, so each Target must have heard its
    // own call and not the other's.
    k->actions.Invoke();
    EXPECT_EQ(btnTarget->calls, std::vector<std::string>{"Ping"});
    EXPECT_EQ(k->self->calls, std::vector<std::string>{"Say hello"});

    auto* button = scene.Find("UI/Panel/Btn")->GetComponent<engine::Button>();
    EXPECT_TRUE(button->Click());
    button->interactable = false;
    // A button that is not interactable refuses the click and runs no action, which is why "Count
    // 7" appears once below although Click was called twice.
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(btnTarget->calls, (std::vector<std::string>{"Ping", "Count 7"}));
}

TEST_F(ContentTest, NumbersAtTheEdgesOfTheirTypesAreTaken) {
    // The limits of a 32-bit int are still accepted; one more, 2147483648, is the IntTooLarge case
    // further down. The moods are given as numbers here instead of names.
    world.AddScene("S", R"({ "objects": [
      { "name": "Max", "components": [ { "type": "Kinds", "i": 2147483647, "mood": 1 } ] },
      { "name": "Min", "components": [ { "type": "Kinds", "i": -2147483648, "mood": 0 } ] } ] })");
    engine::Scene& scene = world.LoadScene("S");
    EXPECT_EQ(scene.Find("Max")->GetComponent<Kinds>()->i, 2147483647);
    EXPECT_EQ(scene.Find("Max")->GetComponent<Kinds>()->mood, Mood::Angry);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(scene.Find("Min")->GetComponent<Kinds>()->i, -2147483647 - 1);
}

// Holds plain pointers, so the text behind them must live as long as the tests run: string
// literals, or a constant at namespace scope.
struct BrokenCase {
    const char* name;
    const char* scene;
    const char* error;  // the exact error line
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenContentTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContentTest, NamesTheFileAndThePath) {
    TestWorld world;
    Register(world.GetEngine().GetRegistry());
    world.GetEngine().Content().AddAssetText("rewards", R"({ "type": "RewardTable", "data": [] })");
    const auto errors = world.GetEngine().Content().AddSceneText("Bad", GetParam().scene);
    // Exactly one error is wanted, so a mistake that sets off follow-up errors fails too. The
    // assertion also ends the test before errors[0] is read from an empty list.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors[0]);
    EXPECT_EQ(errors[0], GetParam().error);
}

// Must stay above kBroken, which takes its c_str() while being initialised. The brackets are never
// closed, yet the expected error is the depth limit of 64, so the depth has to be noticed before
// the end of the text is.
const std::string kDeepScene = "{ \"objects\": " + std::string(100'000, '[') + " }";

// Errors read as file, object path, component and field, as in "A/B > Kinds.speed". In
// MalformedJson the stray brace is the 18th character of the second line, hence column 18. The
// number cases differ in where they fail: 1e300 can be read as a double but does not fit a float,
// while 9e999 overflows the double and stops the parser itself.
const BrokenCase kBroken[] = {
    {"MalformedJson", "{ \"objects\": [\n  { \"name\": \"A\", }\n] }",
     "scenes/Bad.json: malformed JSON at line 2, column 18: parse error at line 2, column 18: "
     "syntax error while "
     "parsing object key - unexpected '}'; expected string literal"},
    {"UnknownType", R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })",
     "scenes/Bad.json: A > Nope: unknown component type \"Nope\""},
    {"UnknownField",
     R"({ "objects": [ { "name": "A", "children": [ { "name": "B", "components": [ { "type": "Kinds", "speed": 1 } ] } ] } ] })",
     "scenes/Bad.json: A/B > Kinds.speed: Kinds has no field \"speed\""},
    {"WrongKind",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "i": "three" } ] } ] })",
     "scenes/Bad.json: A > Kinds.i: expected a whole number, got the string \"three\""},
    {"BadEnum",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "mood": "Happy" } ] } ] })",
     "scenes/Bad.json: A > Kinds.mood: \"Happy\" is not a Mood (one of: Calm, Angry)"},
    {"EnumNumberOutOfRange",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "mood": 2 } ] } ] })",
     "scenes/Bad.json: A > Kinds.mood: 2 is not a Mood (one of: Calm, Angry)"},
    {"IntTooLarge",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "i": 2147483648 } ] } ] })",
     "scenes/Bad.json: A > Kinds.i: 2147483648 is out of range"},
    {"MissingObject",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "object": "B/C" } ] } ] })",
     "scenes/Bad.json: A > Kinds.object: no object at path \"B/C\""},
    {"MissingComponent",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "target": "A" } ] } ] })",
     "scenes/Bad.json: A > Kinds.target: object \"A\" has no Target"},
    {"MissingTemplate",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "prefab": "Gem" } ] } ] })",
     "scenes/Bad.json: A > Kinds.prefab: no template named \"Gem\" in assets/prefabs"},
    {"MissingTable",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "table": "levels" } ] } ] })",
     "scenes/Bad.json: A > Kinds.table: no data asset named \"levels\" in assets/tables"},
    {"UnknownMethod",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Target" }, { "type": "Kinds",
        "actions": [ { "target": "A", "call": "Target.Fly" } ] } ] } ] })",
     "scenes/Bad.json: A > Kinds.actions[0].call: Target has no bindable method \"Fly\""},
    {"BadArgument",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Target" }, { "type": "Kinds",
        "actions": [ { "target": "A", "call": "Target.Count", "arg": "x" } ] } ] } ] })",
     "scenes/Bad.json: A > Kinds.actions[0].call.arg: expected a whole number, got the string "
     "\"x\""},
    {"BadVector", R"({ "objects": [ { "name": "A", "position": [1] } ] })",
     "scenes/Bad.json: A.position: expected a list of 2 to 3 numbers, got a list"},
    {"HugeNumber", R"({ "objects": [ { "name": "A", "position": [1e300, 0] } ] })",
     "scenes/Bad.json: A.position: expected a list of 2 to 3 numbers, got a list"},
    {"NumberTooLargeToRead", "{ \"objects\": [ { \"name\": \"A\", \"position\": [9e999, 0] } ] }",
     "scenes/Bad.json: unreadable JSON: number overflow parsing '9e999'"},
    {"NestedTooDeep", kDeepScene.c_str(),
     "scenes/Bad.json: unreadable JSON: nested deeper than 64 levels"},
    {"FloatOutOfRange",
     R"({ "objects": [ { "name": "A", "components": [ { "type": "Kinds", "f": 1e300 } ] } ] })",
     "scenes/Bad.json: A > Kinds.f: 1e+300 is out of range"},
    {"NamelessObject", R"({ "objects": [ { "components": [] } ] })",
     "scenes/Bad.json: an object needs a non-empty \"name\""},
};

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenContentTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContentFolderTest, LoadsAFolderAndReportsEveryProblem) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path root =
        fs::temp_directory_path() / ("galerun-content-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "tables");
    // The stream is a temporary that closes at the end of the statement, so the file is fully
    // written before LoadFolder reads it.
    std::ofstream(root / "scenes" / "Good.json") << R"({ "objects": [ { "name": "A" } ] })";
    std::ofstream(root / "scenes" / "Bad.json")
        << R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })";
    std::ofstream(root / "tables" / "t.json") << R"({ "type": "Unknown" })";
    TestWorld world;
    const auto errors = world.GetEngine().Content().LoadFolder(root);
    const std::string base = root.filename().string();
    // The order counts: the table's error comes before the scene's. The folder has no prefabs
    // directory, and that adds no error.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          base + "/tables/t.json: type: unknown data asset type \"Unknown\"",
                          base + "/scenes/Bad.json: A > Nope: unknown component type \"Nope\""}));
    // A broken file does not keep its neighbour in the same folder from loading.
    EXPECT_NE(world.GetEngine().Content().FindScene("Good"), nullptr);
    fs::remove_all(root);
}

}  // namespace
