// Templates placed in scenes with overrides by path, and templates made from live objects.
#include <gtest/gtest.h>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

class Target : public engine::Component {
public:
    // Tells a test which instance an action reached, and how often.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
};

class Part : public engine::Component {
public:
    int i = 0;
    std::string s;
    engine::Ref<engine::SceneObject> object;
    engine::Ref<Target> target;
    engine::ActionList actions;
    // Starts at a value that no template here gives to i, so an Awake that did not run cannot pass
    // for one that saw the right number.
    int seenInAwake = -1;
    void Awake() override { seenInAwake = i; }
};

// The strings are the keys used in the JSON below, and Ping becomes callable as "Target.Ping". The
// members calls and seenInAwake are not registered, so scene text cannot set them.
void Register(engine::Registry& r) {
    engine::RegisterComponent<Target>(r, "Target").Method("Ping", &Target::Ping);
    engine::RegisterComponent<Part>(r, "Part")
        .Field("i", &Part::i)
        .Field("s", &Part::s)
        .Field("object", &Part::object)
        .Field("target", &Part::target)
        .Field("actions", &Part::actions);
}

// A pill: a root that points at its own parts, and a price frame holding a pill.
constexpr const char* kPill = R"({ "name": "Pill", "rect": { "anchor": [0, 1], "size": [300, 90] },
  "components": [ { "type": "Part", "s": "pill", "object": "Icon", "target": "Label" } ],
  "children": [ { "name": "Icon", "components": [ { "type": "Part", "i": 1 } ] },
                { "name": "Label", "components": [ { "type": "Target" }, { "type": "Part", "s": "0" } ] } ] })";
// Price is a Pill placed inside another template, with an override of its own, so a scene that
// places Frame adds a second layer on top.
constexpr const char* kFrame = R"({ "name": "Frame", "children": [
  { "template": "Pill", "name": "Price", "overrides": { "Label": { "Part": { "s": "price" } } } },
  { "name": "Body" } ] })";

struct TemplateTest : ::testing::Test {
    TestWorld world;
    void SetUp() override {
        // Types first, then Pill, then Frame, which contains a Pill: each name is known before the
        // text that uses it.
        Register(world.GetEngine().GetRegistry());
        world.AddPrefab("Pill", kPill);
        world.AddPrefab("Frame", kFrame);
    }
    // Gives null both when nothing is at the path and when the object there has no Part.
    static Part* PartAt(engine::Scene& s, const char* path) {
        engine::SceneObject* o = s.Find(path);
        return o ? o->GetComponent<Part>() : nullptr;
    }
};

TEST_F(TemplateTest, InstancesTakeOverridesByPathAndResolveEachValueWhereItWasWritten) {
    world.AddScene("S", R"({ "objects": [
      { "name": "Manager", "components": [ { "type": "Target" } ] },
      { "template": "Pill", "name": "Coins", "rect": { "offset": [40, -40] },
        "overrides": { ".": { "Part": { "i": 5 } },
                       "Icon": { "Part": { "object": "Manager" }, "active": false },
                       "Label": { "Part": { "s": "coins" } } } },
      { "template": "Pill", "name": "Gems" },
      { "template": "Frame", "name": "Shop",
        "overrides": { "Price/Label": { "Part": { "target": "Manager" } },
                       "Body": { "children": [ { "name": "Row",
                           "components": [ { "type": "Part", "object": "Shop/Price" } ] } ] } } } ] })");
    engine::Scene& s = world.LoadScene("S");
    Target* manager = s.Find("Manager")->GetComponent<Target>();

    Part* coins = PartAt(s, "Coins");
    ASSERT_NE(coins, nullptr);
    // The "." override addresses the root of the instance and names only i, so s keeps the
    // template's text.
    EXPECT_EQ(coins->s, "pill");
    EXPECT_EQ(coins->i, 5);
    EXPECT_EQ(coins->object.Get(), s.Find("Coins/Icon")) << "template paths start at the instance";
    // The path leads to an object, but the field refers to a component, so it resolves to the
    // Target on that object.
    EXPECT_EQ(coins->target.Get(), s.Find("Coins/Label")->GetComponent<Target>());
    const engine::RectLayout& rect = s.Find("Coins")->Rect();
    EXPECT_EQ(rect.anchor, glm::vec2(0, 1)) << "a rect override changes only what it names";
    EXPECT_EQ(rect.size, glm::vec2(300, 90));
    EXPECT_EQ(rect.offset, glm::vec2(40, -40));
    EXPECT_FALSE(s.Find("Coins/Icon")->ActiveSelf());
    // The template gives Icon no object at all; this value was written in the scene, so "Manager"
    // is looked up from the scene's roots and not below Coins.
    EXPECT_EQ(PartAt(s, "Coins/Icon")->object.Get(), s.Find("Manager"))
        << "a scene's override resolves in the scene";
    EXPECT_EQ(PartAt(s, "Coins/Label")->s, "coins");

    EXPECT_EQ(PartAt(s, "Gems")->i, 0) << "another instance keeps the template as it is";
    EXPECT_EQ(PartAt(s, "Gems/Label")->s, "0");
    EXPECT_EQ(PartAt(s, "Gems")->object.Get(), s.Find("Gems/Icon"));

    // An instance inside a template: each level's values resolve in their own file.
    EXPECT_EQ(PartAt(s, "Shop/Price")->object.Get(), s.Find("Shop/Price/Icon"));
    // Frame changed the pill's "0" to "price", and the scene then overrides only target on the
    // same Part. Both layers hold, because overrides combine field by field.
    EXPECT_EQ(PartAt(s, "Shop/Price/Label")->s, "price");
    EXPECT_EQ(PartAt(s, "Shop/Price/Label")->target.Get(), manager);
    // Row is a child that the scene adds to the template's Body, so its path starts at the scene's
    // roots and has to name Shop.
    EXPECT_EQ(PartAt(s, "Shop/Body/Row")->object.Get(), s.Find("Shop/Price"));
}

TEST_F(TemplateTest, BrokenInstancesNameTheFileAndThePath) {
    // Pairs of one scene object and the full list of errors it gives. A wrong path, component or
    // field name is reported at the override that holds it, while a value that does not fit is
    // reported at the object, as C/Icon. In the last case "Icon" exists inside the pill, but an
    // override is resolved in the scene, which has no such root.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"({ "template": "Nope" })",
         {"scenes/Bad.json: Nope: no template named \"Nope\" in assets/prefabs"}},
        {R"({ "template": "Pill", "name": "C", "colour": 1 })",
         {"scenes/Bad.json: C.colour: unknown key of a template instance"}},
        {R"({ "template": "Pill", "name": "C", "overrides": { "Nope": { "active": false } } })",
         {"scenes/Bad.json: C.overrides[\"Nope\"]: the template \"Pill\" has no object at this "
          "path"}},
        {R"({ "template": "Pill", "name": "C", "overrides": { "Icon": { "Button": {} } } })",
         {"scenes/Bad.json: C.overrides[\"Icon\"] > Button: the template's object has no Button"}},
        {R"({ "template": "Pill", "name": "C", "overrides": { "Icon": { "Part": { "speed": 1 } } } })",
         {"scenes/Bad.json: C.overrides[\"Icon\"] > Part.speed: Part has no field \"speed\""}},
        {R"({ "template": "Pill", "name": "C", "overrides": { "Icon": { "Part": { "i": "x" } } } })",
         {"scenes/Bad.json: C/Icon > Part.i: expected a whole number, got the string \"x\""}},
        {R"({ "template": "Pill", "name": "C", "overrides": { "Icon": { "Part": { "object": "Icon" } } } })",
         {"scenes/Bad.json: C/Icon > Part.object: no object at path \"Icon\""}},
    };
    for (const auto& [object, expected] : cases) {
        // Added straight through the content store, which returns the errors as a list, so nothing
        // has to be loaded.
        const auto errors = world.GetEngine().Content().AddSceneText(
            "Bad", std::string(R"({ "objects": [ )") + object + " ] }");
        EXPECT_EQ(errors, expected) << object;
    }
    // Expanding such a template would have no end, so it is refused when its text is added.
    EXPECT_EQ(world.GetEngine().Content().AddPrefabText(
                  "Loop", R"({ "name": "Loop", "children": [ { "template": "Loop" } ] })"),
              std::vector<std::string>{
                  "prefabs/Loop.json: Loop/Loop: the template \"Loop\" contains itself"});
}

TEST_F(TemplateTest, ATemplateFromALiveObjectCopiesItAsItStood) {
    world.AddScene("S", R"({ "objects": [
      { "name": "Manager", "components": [ { "type": "Target" } ] },
      { "name": "Enemy", "position": [1, 2, 0], "components": [ { "type": "Part", "i": 3,
          "object": "Enemy/Eye", "target": "Manager",
          "actions": [ { "target": "Enemy/Eye", "call": "Target.Ping" } ] } ],
        "children": [ { "name": "Eye", "components": [ { "type": "Target" } ] } ] } ] })");
    engine::Scene& s = world.LoadScene("S");
    engine::Engine& e = world.GetEngine();
    engine::SceneObject* enemy = s.Find("Enemy");
    Part* original = enemy->GetComponent<Part>();
    // The live values are moved away from the scene text (i from 3 to 42, the position from [1, 2,
    // 0] to [5, 6, 0]), so a template built from that text instead of the object would be caught.
    original->i = 42;
    enemy->GetTransform().SetLocalPosition({5, 6, 0});
    s.Find("Enemy/Eye")->GetComponent<Target>()->SetEnabled(false);

    const engine::Prefab copy = e.MakeTemplate(*enemy);
    original->i = 7;  // later changes do not reach the template
    engine::Destroy(enemy);
    // Destroy takes effect at the end of a frame, so this step removes the original. The copies
    // below then have nothing of it left to refer to.
    world.Step();

    engine::SceneObject* a = e.Instantiate(copy);
    // Two copies from one template, to show that the references of each lead to its own Eye and
    // not to the other's.
    engine::SceneObject* b = e.Instantiate(copy);
    ASSERT_TRUE(a && b);
    for (engine::SceneObject* o : {a, b}) {
        Part* part = o->GetComponent<Part>();
        EXPECT_EQ(part->i, 42);
        EXPECT_EQ(part->seenInAwake, 42) << "fields are set before Awake";
        EXPECT_EQ(o->GetTransform().LocalPosition(), glm::vec3(5, 6, 0));
        EXPECT_EQ(part->object.Get(), o->Find("Eye")) << "references inside follow the copy";
        // Manager lies outside the copied hierarchy, so both copies share the one in the scene.
        EXPECT_EQ(part->target.Get(), s.Find("Manager")->GetComponent<Target>())
            << "references outside stay";
        EXPECT_FALSE(o->Find("Eye")->GetComponent<Target>()->Enabled());
        // The action was written for Enemy/Eye and has to follow the copy. Exactly one call each
        // shows that the first copy did not ping the second one's Eye. The call goes through
        // although that Target is disabled.
        part->actions.Invoke();
        EXPECT_EQ(o->Find("Eye")->GetComponent<Target>()->calls, std::vector<std::string>{"Ping"});
    }
}

TEST_F(TemplateTest, ContentTemplatesAreInstantiatedWithTheirFieldsSetBeforeAwake) {
    world.AddScene("S", R"({ "objects": [ { "name": "Root" } ] })");
    world.LoadScene("S");
    engine::SceneObject* pill =
        world.GetEngine().Instantiate(world.GetEngine().Content().GetPrefab("Pill"),
                                      world.GetEngine().Scenes().ActiveScene()->Find("Root"));
    // The template sets Icon's i to 1. A 0 here would mean that Awake ran before the fields were
    // set, and -1 that it did not run.
    EXPECT_EQ(pill->Find("Icon")->GetComponent<Part>()->seenInAwake, 1);
}

}  // namespace
