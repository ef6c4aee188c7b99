// Physics through the engine: contacts the game relies on, bodies moved by code, torque and
// braking to sleep, gravity and grounding.
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/internal/physics_world.h"
#include "tests/support/test_world.h"

namespace {

using engine::Collider;
using engine::Collision;
using engine::Rigidbody;

std::vector<std::string> g_log;

// Logs every contact callback as "Self enter Other" / "Self triggerExit Other".
class ContactLog : public engine::Component {
public:
    bool destroyOnContact = false;
    void OnCollisionEnter(const Collision& c) override { Note("enter", c.GetObject()); }
    void OnCollisionExit(const Collision& c) override { Note("exit", c.GetObject()); }
    void OnTriggerEnter(Collider& other) override { Note("triggerEnter", other.GetObject()); }
    void OnTriggerExit(Collider& other) override { Note("triggerExit", other.GetObject()); }

private:
    void Note(const char* what, const engine::SceneObject& other) {
        g_log.push_back(Name() + " " + what + " " + other.Name());
        if (destroyOnContact) engine::Destroy(&GetObject());
    }
};

// Moves its object by transform writes every physics step, as objectives do.
class Mover : public engine::Component {
public:
    glm::vec3 velocity{0.0f};
    void FixedUpdate() override {
        GetTransform().Translate(velocity * engine::GetTime().deltaTime);
    }
};

// Brakes the wheel each time a peg passes the trigger and puts it to sleep when slow.
class Brake : public engine::Component {
public:
    int pegs = 0;
    bool stopped = false;
    void OnTriggerEnter(Collider&) override {
        auto* rb = GetComponent<Rigidbody>();
        ++pegs;
        rb->AddTorque(-rb->AngularVelocity() * 0.7f);
        if (glm::dot(rb->AngularVelocity(), rb->AngularVelocity()) < 1.0f) {
            rb->Sleep();
            stopped = true;
        }
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        g_log.clear();
        auto& r = world.GetEngine().GetRegistry();
        engine::RegisterComponent<ContactLog>(r, "ContactLog")
            .Field("destroyOnContact", &ContactLog::destroyOnContact);
        engine::RegisterComponent<Mover>(r, "Mover").Field("velocity", &Mover::velocity);
        engine::RegisterComponent<Brake>(r, "Brake");
    }
    engine::SceneObject* Find(const char* name) { return scene->Find(name); }
    void Load(std::string_view json) {
        world.AddScene("Test", json);
        scene = &world.LoadScene("Test");
    }
    // Both sides of one contact hear it in the same dispatch, in no promised order.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    bool Logged(const std::string& line) const {
        return std::find(g_log.begin(), g_log.end(), line) != g_log.end();
    }

    testing_support::TestWorld world;
    engine::Scene* scene = nullptr;
};

TEST_F(PhysicsTest, FallingBodyLandsOnGroundAndLeavesIt) {
    Load(R"({ "objects": [
      { "name": "Ground", "tag": "Ground", "position": [0, -1, 0], "components": [
          { "type": "BoxCollider", "size": [10, 1] }, { "type": "ContactLog" } ] },
      { "name": "Ball", "position": [0, 2, 0], "components": [
          { "type": "Rigidbody" }, { "type": "CircleCollider", "radius": 0.5 }, { "type": "ContactLog" } ] } ] })");
    world.RunFor(2.0);
    EXPECT_EQ(Sorted(g_log), (std::vector<std::string>{"Ball enter Ground", "Ground enter Ball"}));
    // Resting on the ground's top (y = -0.5) with its radius.
    EXPECT_NEAR(Find("Ball")->GetTransform().Position().y, 0.0f, 0.05f);
    EXPECT_NEAR(Find("Ball")->GetComponent<Rigidbody>()->Velocity().y, 0.0f, 0.05f);

    g_log.clear();
    Find("Ball")->GetTransform().SetPosition({0, 5, 0});  // code moves the body
    world.Step(2);
    EXPECT_EQ(Sorted(g_log), (std::vector<std::string>{"Ball exit Ground", "Ground exit Ball"}));
}

// Objectives are moved by their transforms towards a player with a body at rest: every
// pairing the game may author must report its contact on both objects, once.
struct PassCase {
    const char* name;
    const char* objectiveBody;  // "" or a Rigidbody component
    bool objectiveTrigger;
    bool playerKinematic;
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class ObjectivePassTest : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ObjectivePassTest, ContactFiresOnBothObjects) {
    const PassCase& c = GetParam();
    Load(fmt::format(R"({{ "objects": [
      {{ "name": "Player", "tag": "Player", "components": [
          {{ "type": "Rigidbody", "useGravity": false, "isKinematic": {} }},
          {{ "type": "BoxCollider", "size": [1, 1] }}, {{ "type": "ContactLog" }} ] }},
      {{ "name": "Objective", "position": [0, 6, 0], "components": [ {}
          {{ "type": "CircleCollider", "radius": 0.3, "isTrigger": {} }},
          {{ "type": "Mover", "velocity": [0, -4, 0] }}, {{ "type": "ContactLog" }} ] }} ] }})",
                     c.playerKinematic, c.objectiveBody, c.objectiveTrigger));
    world.RunFor(4.0);  // passes through (y 6 to -10) after a second at rest
    const std::string enter = c.objectiveTrigger ? "triggerEnter" : "enter";
    const std::string exit = c.objectiveTrigger ? "triggerExit" : "exit";
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(Sorted({g_log.begin(), g_log.begin() + 2}),
              (std::vector<std::string>{"Objective " + enter + " Player",
                                        "Player " + enter + " Objective"}));
    const bool passesThrough = c.objectiveTrigger || c.playerKinematic || *c.objectiveBody;
    if (passesThrough) {
        // Without a collision response the objective goes on through and the contact ends.
        ASSERT_EQ(g_log.size(), 4u);
        EXPECT_EQ(Sorted({g_log.begin() + 2, g_log.end()}),
                  (std::vector<std::string>{"Objective " + exit + " Player",
                                            "Player " + exit + " Objective"}));
    }
    // The kinematic player stays where code put it.
    if (c.playerKinematic) {
        EXPECT_NEAR(Find("Player")->GetTransform().Position().y, 0.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairings, ObjectivePassTest,
    ::testing::Values(PassCase{"StaticTriggerDynamicPlayer", "", true, false},
                      PassCase{"StaticSolidDynamicPlayer", "", false, false},
                      PassCase{"KinematicTriggerDynamicPlayer",
                               R"({ "type": "Rigidbody", "isKinematic": true },)", true, false},
                      PassCase{"KinematicSolidKinematicPlayer",
                               R"({ "type": "Rigidbody", "isKinematic": true },)", false, true},
                      PassCase{"StaticTriggerKinematicPlayer", "", true, true},
                      PassCase{"KinematicTriggerKinematicPlayer",
                               R"({ "type": "Rigidbody", "isKinematic": true },)", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the holder is written: its children's own transforms never change, yet a static
// trigger and a kinematic body below it must go where the holder takes them.
TEST_F(PhysicsTest, ObjectsMovedThroughTheirParentTakeTheirCollidersAlong) {
    Load(R"({ "objects": [
      { "name": "Player", "components": [
          { "type": "Rigidbody", "useGravity": false }, { "type": "BoxCollider", "size": [1, 1] } ] },
      { "name": "Holder", "position": [0, 6, 0], "components": [ { "type": "Mover", "velocity": [0, -4, 0] } ],
        "children": [
          { "name": "Static", "position": [-0.3, 0, 0], "components": [
              { "type": "CircleCollider", "radius": 0.2, "isTrigger": true }, { "type": "ContactLog" } ] },
          { "name": "Kinematic", "position": [3, 0, 0], "children": [
              { "name": "Below", "position": [-2.7, 0, 0], "components": [
                  { "type": "CircleCollider", "radius": 0.2, "isTrigger": true } ] } ],
            "components": [ { "type": "Rigidbody", "isKinematic": true }, { "type": "ContactLog" } ] } ] } ] })");
    world.RunFor(4.0);  // the holder passes the player (y 6 to -10)
    EXPECT_EQ(Sorted(g_log), (std::vector<std::string>{
                                 "Kinematic triggerEnter Player", "Kinematic triggerExit Player",
                                 "Static triggerEnter Player", "Static triggerExit Player"}));
}

TEST_F(PhysicsTest, ContactCallbackMayDestroyItsObject) {
    Load(R"({ "objects": [
      { "name": "Player", "components": [
          { "type": "Rigidbody", "useGravity": false }, { "type": "BoxCollider" }, { "type": "ContactLog" } ] },
      { "name": "Objective", "position": [0, 3, 0], "components": [
          { "type": "CircleCollider", "isTrigger": true }, { "type": "Mover", "velocity": [0, -5, 0] },
          { "type": "ContactLog", "destroyOnContact": true } ] } ] })");
    world.RunFor(2.0);
    EXPECT_EQ(Find("Objective"), nullptr);
    // Both sides heard the enter in the same dispatch; nobody hears an exit from a destroyed
    // object.
    EXPECT_EQ(Sorted(g_log), (std::vector<std::string>{"Objective triggerEnter Player",
                                                       "Player triggerEnter Objective"}));
    EXPECT_EQ(world.GetEngine().GetSystem<engine::PhysicsWorld>()->BodyCount(), 1);
}

// The player overlaps three triggers.
constexpr const char* kPlayerAmongThree = R"({ "objects": [
      { "name": "Player", "components": [
          { "type": "Rigidbody", "isKinematic": true }, { "type": "BoxCollider", "size": [4, 1] }, { "type": "ContactLog" } ] },
      { "name": "A", "position": [-1.5, 0, 0], "components": [ { "type": "CircleCollider", "radius": 0.3, "isTrigger": true } ] },
      { "name": "B", "position": [0, 0, 0], "components": [ { "type": "CircleCollider", "radius": 0.3, "isTrigger": true } ] },
      { "name": "C", "position": [1.5, 0, 0], "components": [ { "type": "CircleCollider", "radius": 0.3, "isTrigger": true } ] } ] })";

TEST_F(PhysicsTest, AColliderThatGoesEndsOnlyItsOwnPairs) {
    // One trigger is disabled, the player leaves and comes back.
    Load(kPlayerAmongThree);
    world.Step(2);
    ASSERT_EQ(g_log.size(), 3u);
    g_log.clear();
    Find("B")->GetComponent<Collider>()->SetEnabled(false);
    engine::Transform& player = Find("Player")->GetTransform();
    player.SetPosition({0, 5, 0});
    world.Step(2);
    EXPECT_EQ(Sorted(g_log),
              (std::vector<std::string>{"Player triggerExit A", "Player triggerExit C"}));
    g_log.clear();
    Find("B")->GetComponent<Collider>()->SetEnabled(true);
    player.SetPosition({0, 0, 0});
    world.Step(2);
    EXPECT_EQ(Sorted(g_log),
              (std::vector<std::string>{"Player triggerEnter A", "Player triggerEnter B",
                                        "Player triggerEnter C"}));
}

// Which trigger goes and which leaves: every order, since the bookkeeping of the pairs that
// stay depends on where the gone one sat among them.
struct PairCase {
    const char* gone;
    const char* leaving;
    const char* staying;
};
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.gone << " goes, " << c.leaving << " leaves";
}
class PairBookkeepingTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairBookkeepingTest, PairsThatStayKeepTheirExitAndTheirSilenceOnARebuild) {
    const PairCase& c = GetParam();
    Load(kPlayerAmongThree);
    world.Step(2);
    ASSERT_EQ(g_log.size(), 3u);
    g_log.clear();
    Find(c.gone)->GetComponent<Collider>()->SetEnabled(false);
    Find(c.leaving)->GetTransform().SetPosition({0, 5, 0});
    world.Step(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{std::string("Player triggerExit ") + c.leaving}));
    g_log.clear();
    // The player grows: its shape is rebuilt, and a pair that still touches says nothing.
    engine::Transform& player = Find("Player")->GetTransform();
    player.SetLocalScale({1.1f, 1, 1});
    world.Step(2);
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    g_log.clear();
    player.SetPosition({0, -5, 0});
    world.Step(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{std::string("Player triggerExit ") + c.staying}));
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, PairBookkeepingTest,
                         ::testing::Values(PairCase{"A", "B", "C"}, PairCase{"A", "C", "B"},
                                           PairCase{"B", "A", "C"}, PairCase{"B", "C", "A"},
                                           PairCase{"C", "A", "B"}, PairCase{"C", "B", "A"}));

TEST_F(PhysicsTest, TorqueSpinsWheelAndPegBrakesPutItToSleep) {
    // Pegs are child colliders of the wheel; the pointer is a static trigger above it. Contacts
    // of the pegs reach the wheel's own object, where its body is.
    std::string pegs;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
        pegs += fmt::format(
            R"({}{{ "name": "Slice{}", "children": [ {{ "name": "Peg", "position": [{}, {}, 0],
            "components": [ {{ "type": "CircleCollider", "radius": 0.1 }} ] }} ] }})",
            i ? "," : "", i, 2 * std::cos(a), 2 * std::sin(a));
    }
    Load(fmt::format(R"({{ "objects": [
      {{ "name": "Wheel", "components": [
          {{ "type": "Rigidbody", "useGravity": false, "mass": 1, "angularDrag": 0.2 }},
          {{ "type": "CircleCollider", "radius": 1.5, "isTrigger": true, "density": 1 }},
          {{ "type": "Brake" }} ], "children": [ {} ] }},
      {{ "name": "Pointer", "position": [0, 2, 0], "components": [
          {{ "type": "BoxCollider", "size": [0.1, 0.6], "isTrigger": true }}, {{ "type": "ContactLog" }} ] }} ] }})",
                     pegs));
    auto* rb = Find("Wheel")->GetComponent<Rigidbody>();
    rb->AddTorque({0, 0, 400});
    world.Step(2);
    EXPECT_GT(rb->AngularVelocity().z, 1.0f);
    world.RunFor(20.0);
    auto* brake = Find("Wheel")->GetComponent<Brake>();
    EXPECT_TRUE(brake->stopped);
    EXPECT_GE(brake->pegs, 3);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->AngularVelocity().z, 0.0f);
    EXPECT_TRUE(Logged("Pointer triggerEnter Peg"));
    // The wheel's rotation follows its body.
    const float before = Find("Wheel")->GetTransform().EulerAngles().z;
    world.Step(10);
    EXPECT_EQ(Find("Wheel")->GetTransform().EulerAngles().z, before);
}

TEST_F(PhysicsTest, MassImpulseAndVelocityBeforeTheFirstStep) {
    Load(R"({ "objects": [ { "name": "Box", "components": [
          { "type": "Rigidbody", "useGravity": false, "mass": 2 }, { "type": "BoxCollider" } ] } ] })");
    auto* rb = Find("Box")->GetComponent<Rigidbody>();
    world.Step();
    EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
    rb->AddForce({1, 0, 0}, engine::ForceMode::Impulse);
    world.Step(3);
    EXPECT_NEAR(rb->Velocity().x, 0.5f, 1e-4f);
    rb->SetVelocity({0, 0, 0});
    world.Step();
    EXPECT_EQ(rb->Velocity().x, 0.0f);
    // Disabling keeps what code reads; enabling again restores the body.
    rb->SetVelocity({3, 0, 0});
    rb->SetEnabled(false);
    EXPECT_EQ(rb->Velocity().x, 3.0f);
    rb->SetEnabled(true);
    world.Step();
    EXPECT_NEAR(rb->Velocity().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsTest, ImpulsesReachTheirBodyOnceWhenOthersGoTheSameFrame) {
    std::string boxes;
    for (int i = 0; i < 4; ++i) {
        boxes += fmt::format(R"({}{{ "name": "Box{}", "position": [{}, 0, 0], "components": [
            {{ "type": "Rigidbody", "useGravity": false, "mass": 2 }}, {{ "type": "BoxCollider" }} ] }})",
                             i ? "," : "", i, 3 * i);
    }
    Load(R"({ "objects": [ )" + boxes + "] }");
    world.Step();
    // The first bodies go while the last are pushed: the pushes must not follow the others'
    // places in the world's bookkeeping.
    engine::Destroy(Find("Box0"));
    Find("Box1")->SetActive(false);
    Find("Box2")->GetComponent<Rigidbody>()->AddForce({1, 0, 0}, engine::ForceMode::Impulse);
    Find("Box3")->GetComponent<Rigidbody>()->AddForce({0, 4, 0}, engine::ForceMode::Impulse);
    world.Step(3);
    EXPECT_NEAR(Find("Box2")->GetComponent<Rigidbody>()->Velocity().x, 0.5f, 1e-4f);
    EXPECT_NEAR(Find("Box3")->GetComponent<Rigidbody>()->Velocity().y, 2.0f, 1e-4f);
    EXPECT_EQ(world.GetEngine().GetSystem<engine::PhysicsWorld>()->BodyCount(), 2);
}

TEST_F(PhysicsTest, ARotationSetBackToItsLastWrittenValueTurnsTheBodyBack) {
    Load(R"({ "objects": [ { "name": "Box", "components": [
          { "type": "Rigidbody", "useGravity": false, "angularDrag": 0 }, { "type": "BoxCollider" } ] } ] })");
    auto* rb = Find("Box")->GetComponent<Rigidbody>();
    engine::Transform& t = Find("Box")->GetTransform();
    t.SetRotation(glm::quat(1, 0, 0, 0));
    rb->SetAngularVelocity({0, 0, 2});
    world.Step(5);  // the body turns and writes its angle back
    ASSERT_GT(t.EulerAngles().z, 5.0f);
    // Turned back by code, the body turns on from there (not from where it had got to).
    t.SetRotation(glm::quat(1, 0, 0, 0));
    rb->SetAngularVelocity({0, 0, 0.5f});
    world.Step(3);
    EXPECT_GT(t.EulerAngles().z, 0.0f);
    EXPECT_LT(t.EulerAngles().z, 3.0f);
}

TEST_F(PhysicsTest, GrowingObjectGrowsItsCollider) {
    Load(R"({ "objects": [
      { "name": "Player", "components": [
          { "type": "Rigidbody", "useGravity": false, "isKinematic": true }, { "type": "ContactLog" } ],
        "children": [ { "name": "Body", "components": [ { "type": "CircleCollider", "radius": 0.5 } ] } ] },
      { "name": "Coin", "position": [1.2, 0, 0], "components": [
          { "type": "CircleCollider", "radius": 0.5, "isTrigger": true } ] } ] })");
    world.Step(3);
    EXPECT_TRUE(g_log.empty());
    Find("Player")->GetTransform().SetLocalScale(
        {1.5f, 1.5f, 1.5f});  // radius 0.75 reaches the coin
    world.Step(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Player triggerEnter Coin"}));
    // Growing on while touching is no new contact; shrinking away from the coin ends it.
    Find("Player")->GetTransform().SetLocalScale({1.6f, 1.6f, 1.6f});
    world.Step(2);
    EXPECT_EQ(g_log.size(), 1u);
    Find("Player")->GetTransform().SetLocalScale({1, 1, 1});
    world.Step(2);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"Player triggerEnter Coin", "Player triggerExit Coin"}));
}

}  // namespace

// A wheel of twelve small pegs on a hinge, and a thin trigger at the top as its pointer.
std::string PegWheel(const char* detection) {
    std::string pegs;
    for (int i = 0; i < 12; ++i) {
        const float a = (15.0f + 30.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        pegs += fmt::format(
            R"({}{{ "name": "Peg{}", "position": [{}, {}, 0],
            "components": [ {{ "type": "CircleCollider", "radius": 0.05, "isTrigger": true }} ] }})",
            i ? "," : "", i, 2 * std::cos(a), 2 * std::sin(a));
    }
    return fmt::format(R"({{ "objects": [
      {{ "name": "Wheel", "components": [
          {{ "type": "Rigidbody", "useGravity": false, "angularDrag": 0, "inertia": 2,
             "collisionDetection": "{}" }},
          {{ "type": "HingeJoint" }} ], "children": [ {} ] }},
      {{ "name": "Pointer", "position": [0, 2, 0], "components": [
          {{ "type": "BoxCollider", "size": [0.05, 0.4], "isTrigger": true }}, {{ "type": "ContactLog" }} ] }} ] }})",
                       detection, pegs);
}

// At 60 rad/s a peg moves far past the pointer within one step; each must still report, in
// the order the pegs pass (turning anticlockwise, from Peg2 down to Peg0, then Peg11, ...).
TEST_F(PhysicsTest, PegsOfAFastWheelEachPassThePointerInOrder) {
    auto passes = [&](const char* detection) {
        g_log.clear();
        world.AddScene(detection, PegWheel(detection));
        scene = &world.LoadScene(detection);
        Find("Wheel")->GetComponent<Rigidbody>()->SetAngularVelocity({0, 0, 60});
        world.RunFor(1.0);
        std::vector<int> pegs;
        for (const std::string& line : g_log) {
            if (line.starts_with("Pointer triggerEnter Peg"))
                pegs.push_back(
                    std::stoi(line.substr(std::string("Pointer triggerEnter Peg").size())));
        }
        world.GetEngine().Scenes().UnloadSceneAsync(detection);
        world.Step(2);
        return pegs;
    };
    const std::vector<int> pegs = passes("Continuous");
    const double turned = 60.0 * 1.0;  // no damping: the speed holds
    EXPECT_NEAR(static_cast<double>(pegs.size()), turned / (2 * 3.14159265 / 12), 2.0);
    ASSERT_FALSE(pegs.empty());
    EXPECT_EQ(pegs.front(), 2);
    for (size_t i = 1; i < pegs.size(); ++i)
        ASSERT_EQ(pegs[i], (pegs[i - 1] + 11) % 12) << "pass " << i;
    // Looked for once per step, most passes go unseen: that is what the continuous mode is for.
    EXPECT_LT(passes("Discrete").size(), pegs.size() / 2);
}

TEST_F(PhysicsTest, AHingeHoldsItsBodyAtThePivotFollowsItWhenMovedAndDrivesAMotor) {
    Load(R"({ "objects": [
      { "name": "Stand", "position": [1, 1, 0], "children": [
        { "name": "Arm", "components": [
            { "type": "Rigidbody", "mass": 1, "angularDrag": 0 },
            { "type": "BoxCollider", "size": [2, 0.2], "center": [1, 0] },
            { "type": "HingeJoint", "maxMotorTorque": 50 } ] } ] } ] })");
    engine::SceneObject* arm = Find("Stand/Arm");
    auto* rb = arm->GetComponent<Rigidbody>();
    auto* hinge = arm->GetComponent<engine::HingeJoint>();
    // Gravity swings the arm about the pivot instead of dropping it.
    world.RunFor(0.5);
    ASSERT_TRUE(hinge->IsBuilt());
    EXPECT_NEAR(arm->GetTransform().Position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(arm->GetTransform().Position().y, 1.0f, 1e-3f);
    EXPECT_LT(rb->AngularVelocity().z, -1.0f);

    // Code moves the stand: the pivot goes along.
    Find("Stand")->GetTransform().SetPosition({4, 1, 0});
    world.Step(5);
    EXPECT_NEAR(hinge->WorldAnchor().x, 4.0f, 1e-3f);
    EXPECT_NEAR(arm->GetTransform().Position().x, 4.0f, 1e-2f);

    rb->useGravity = false;
    rb->SetEnabled(false);
    rb->SetEnabled(true);
    hinge->useMotor = true;
    hinge->motorSpeed = 3;
    world.RunFor(0.5);
    EXPECT_NEAR(rb->AngularVelocity().z, 3.0f, 1e-2f);

    // Without its hinge, and with gravity back, the arm falls.
    rb->useGravity = true;
    rb->SetEnabled(false);
    rb->SetEnabled(true);
    hinge->SetEnabled(false);
    EXPECT_FALSE(hinge->IsBuilt());
    world.RunFor(0.5);
    EXPECT_LT(arm->GetTransform().Position().y, 0.0f);
    // A hinged body destroyed with its joint live leaves nothing dangling.
    hinge->SetEnabled(true);
    world.Step(2);
    ASSERT_TRUE(hinge->IsBuilt());
    engine::Destroy(rb);
    world.Step(2);
    EXPECT_FALSE(hinge->IsBuilt());
}

TEST_F(PhysicsTest, InertiaSpeedLimitAndAngularDampingShapeATurn) {
    Load(R"({ "objects": [
      { "name": "Light", "components": [
          { "type": "Rigidbody", "useGravity": false, "angularDrag": 0, "inertia": 4 },
          { "type": "CircleCollider" }, { "type": "HingeJoint" } ] },
      { "name": "Capped", "position": [5, 0, 0], "components": [
          { "type": "Rigidbody", "useGravity": false, "angularDrag": 0, "inertia": 4,
            "maxAngularVelocity": 20, "collisionDetection": "Continuous" },
          { "type": "CircleCollider" }, { "type": "HingeJoint" } ] },
      { "name": "Damped", "position": [10, 0, 0], "components": [
          { "type": "Rigidbody", "useGravity": false, "angularDrag": 1 },
          { "type": "CircleCollider" }, { "type": "HingeJoint" } ] } ] })");
    auto* light = Find("Light")->GetComponent<Rigidbody>();
    auto* capped = Find("Capped")->GetComponent<Rigidbody>();
    auto* damped = Find("Damped")->GetComponent<Rigidbody>();
    world.Step();
    // A torque acts for one step, whatever the step is divided into.
    light->AddTorque({0, 0, 1000});
    capped->AddTorque({0, 0, 1e6f});
    damped->SetAngularVelocity({0, 0, 10});
    world.GetEngine().GetSystem<engine::PhysicsWorld>()->FixedStep(world.GetEngine(), 0.02f);
    EXPECT_NEAR(light->AngularVelocity().z, 1000 * 0.02f / 4, 1e-3f);
    EXPECT_FLOAT_EQ(capped->AngularVelocity().z, 20.0f);
    world.RunFor(1.0);
    EXPECT_NEAR(damped->AngularVelocity().z, 10 * std::exp(-1.0f), 0.2f);
    EXPECT_FLOAT_EQ(capped->AngularVelocity().z, 20.0f);
}
