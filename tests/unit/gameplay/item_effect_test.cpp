// What the in-level items do (shield, magnet, slow time, the cooldown between uses) and the
// chime that climbs over a row of good pickups, read from what is drawn and heard.
#include "game/gameplay/item_effect.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/draw_list.h"
#include "game/core/audio_manager.h"
#include "game/economy/item_data.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/item_controller.h"
#include "game/gameplay/objective_controller.h"
#include "game/gameplay/score_manager.h"
#include "game/gameplay/spawner.h"
#include "tests/unit/gameplay/gameplay_world.h"

using gameplay_test::GameplayWorld;

namespace {

/// An objective at (x, y), still or falling at `fall` units/s, good or harmful.
std::string Thing(const std::string& name, bool good, float x, float y, float fall = 0,
                  float lifeSpan = 0) {
    // The name is also the first part of the sprite path, so names should be unique within a
    // level. Direction and speed are separate fields: a fall of 4 moves the object down 4 units
    // each second. With a lifeSpan of 0 it stays until something touches it.
    return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) +
           R"(, 0], "components": [ { "type": "CollectObjectiveController", "sprite": ")" + name +
           R"(/Sprite", "scoreVal": 1, "currencyVal": 0, "destroySFXId": "", "lifeSpan": )" +
           std::to_string(lifeSpan) + R"(, "isPositive": )" + (good ? "true" : "false") +
           R"(, "direction": [0, -1, 0], "speed": [0, )" + std::to_string(fall) + R"(, 0] },
           { "type": "CircleCollider", "isTrigger": true, "radius": 0.3 } ],
         "children": [ { "name": "Sprite", "components": [ { "type": "SpriteRenderer", "sprite": "goodStuff" } ] } ] })";
}

/// The player at the origin with its health (and shield bubble) and magnet (and its field).
constexpr const char* kPlayer = R"({ "name": "Player", "tag": "Player", "components": [
        { "type": "Rigidbody", "useGravity": false },
        { "type": "CircleCollider", "radius": 0.5 },
        { "type": "TapMove", "rb": "." },
        { "type": "HealthController", "maxVal": 3, "shieldDisplay": "Player/Shield" },
        { "type": "PlayerMagnet", "radius": 3, "pullSpeed": 4, "display": "Player/Field" },
        { "type": "PlayerController", "rb": ".", "inputMode": "Tap" } ],
      "children": [
        { "name": "Shield", "components": [ { "type": "SpriteRenderer", "sprite": "shieldBubble" } ] },
        { "name": "Field", "components": [ { "type": "SpriteRenderer", "sprite": "magnetField" } ] } ] })";

// Each test gets a fresh fixture and so a fresh game. Load has to run before the other helpers,
// because they look objects up in the scene "Level1".
struct ItemEffectTest : ::testing::Test {
    // Three guards let the cooldown test see one use spent (3 to 2), a refused one, and a later
    // one spent (2 to 1).
    GameplayWorld game{
        R"([ { "id": "default", "quantity": 1 }, { "id": "guard", "quantity": 3 } ])"};

    void Load(const std::string& things = "") {
        // The score requirement of 100 is far above what a test can collect at one point a pickup,
        // so no win ends the level midway. A comma goes before things only when there are some,
        // which keeps the list valid JSON.
        game.Load("Level1", std::string(R"({ "name": "Level", "components": [
              { "type": "GameSceneController", "slowDisplay": "Canvas/Tint" },
              { "type": "ScoreManager", "scoreReq": 100 },
              { "type": "StreakChime", "notes": [ "note1", "note2", "note3" ] } ] },
            { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "InventoryController" } ],
              "children": [ { "name": "Tint", "components": [ { "type": "Image", "sprite": "slowTint" } ] } ] },
            { "name": "Spawner", "components": [ { "type": "Spawner" } ] }, )") +
                                kPlayer + (things.empty() ? "" : ", " + things));
        // Placed by hand, the objectives join the spawner's list as spawned ones do.
        auto* spawner = game.Engine().FindObjectOfType<game::Spawner>();
        for (auto* objective : game.Engine().FindObjectsOfType<game::ObjectiveController>())
            spawner->spawnedObjects.emplace_back(&objective->GetObject());
        game.World().Step();
    }
    // Gives null for an object that is gone, which the magnet test uses to see a pickup collected.
    // At() and Effect() use the result directly, so they need an object that exists.
    engine::SceneObject* Find(const char* path) {
        return game.Engine().Scenes().GetSceneByName("Level1")->Find(path);
    }
    // Asks the draw list built from the present state, so an object counts as shown only if it
    // would really be drawn.
    bool Drawn(const char* path) {
        return engine::FindDrawItem(engine::BuildDrawList(game.Engine()), path) != nullptr;
    }
    glm::vec3 At(const char* path) { return Find(path)->GetTransform().Position(); }
    float Health() { return game.Engine().FindObjectOfType<game::HealthController>()->CurrVal(); }
    float Score() { return game::ScoreManager::Instance()->Score(); }
    template <class T>
    T& Effect() {
        // The effect sits on the level object and not on a button, so calling Use() on it involves
        // neither an item count nor a cooldown.
        return *Find("Level")->AddComponent<T>();
    }
};

// Both hazards wait 5 units away, well beyond the 0.8 at which the colliders meet (0.5 for the
// player, 0.3 for the object). Moving one to the origin therefore decides when its hit happens.
TEST_F(ItemEffectTest, TheShieldTakesTheNextHarmfulHitAndThenGoes) {
    Load(Thing("Bad1", false, 5, 0) + ", " + Thing("Bad2", false, -5, 0));
    EXPECT_FALSE(Drawn("Player/Shield")) << "no shield before the item";
    Effect<game::ShieldItem>().Use();
    EXPECT_TRUE(Drawn("Player/Shield"));
    Find("Bad1")->GetTransform().SetPosition({0, 0, 0});
    game.World().Step(3);
    EXPECT_FLOAT_EQ(Health(), 3) << "the shield took the hit";
    EXPECT_FALSE(Drawn("Player/Shield"));
    Find("Bad2")->GetTransform().SetPosition({0, 0, 0});
    game.World().Step(3);
    EXPECT_FLOAT_EQ(Health(), 2) << "the next hit lands";
}

// Near starts 2 units away, inside the radius of 3, and Far 5 units away. At 4 units/s Near is at
// 1.2 after 0.2 s and meets the player's collider at 0.8 after about 0.3 s, before the 0.5 s run
// out.
TEST_F(ItemEffectTest, TheMagnetPullsGoodThingsInItsRadiusForItsTime) {
    Load(Thing("Near", true, 2, 0) + ", " + Thing("Bad", false, -2, 0) + ", " +
         Thing("Far", true, 0, 5));
    auto& magnet = Effect<game::MagnetItem>();
    magnet.duration = 0.5f;
    EXPECT_FALSE(Drawn("Player/Field"));
    magnet.Use();
    EXPECT_TRUE(Drawn("Player/Field"));
    game.World().RunFor(0.2);
    EXPECT_NEAR(At("Near").x, 2 - 4 * 0.2f, 0.15f) << "pulled at its speed";
    EXPECT_FLOAT_EQ(At("Bad").x, -2) << "harmful ones are left alone";
    EXPECT_FLOAT_EQ(At("Far").y, 5) << "outside the radius";
    game.World().RunFor(0.4);
    EXPECT_FALSE(Find("Near")) << "pulled into the player and collected";
    EXPECT_GE(Score(), 1);
    EXPECT_FALSE(Drawn("Player/Field")) << "off after its time";
    // Far is now 2 units away, inside the radius, so if it stays still the cause is the magnet
    // being off and not the distance.
    Find("Far")->GetTransform().SetPosition({0, 2, 0});
    game.World().RunFor(0.3);
    EXPECT_FLOAT_EQ(At("Far").y, 2) << "no pull once it is off";
}

TEST_F(ItemEffectTest, SlowTimeHalvesTheFallForItsTimeAndTheLongerUseWins) {
    // At x = 3 the object falls past the player without touching it, so it is still there for the
    // last measurement.
    Load(Thing("Falling", true, 3, 4, 4));
    auto& slow = Effect<game::SlowTimeItem>();
    slow.duration = 1.0f;
    slow.Use();
    EXPECT_TRUE(Drawn("Canvas/Tint"));
    float before = At("Falling").y;
    game.World().RunFor(0.5);
    EXPECT_NEAR(before - At("Falling").y, 1.0f, 0.1f) << "half of 4 units/s";
    // The first use ends at 1.0 s and this one would end at 0.5 + 0.2 = 0.7 s. The tint still
    // showing at 0.9 s rules out replacing the time, and its absence at 1.1 s rules out adding the
    // two, which would give 1.2 s.
    slow.duration = 0.2f;
    slow.Use();  // a shorter second use does not cut the first short
    game.World().RunFor(0.4);
    EXPECT_TRUE(Drawn("Canvas/Tint"));
    game.World().RunFor(0.2);
    EXPECT_FALSE(Drawn("Canvas/Tint"));
    before = At("Falling").y;
    game.World().RunFor(0.5);
    EXPECT_NEAR(before - At("Falling").y, 2.0f, 0.1f) << "full speed again";
}

TEST_F(ItemEffectTest, AnItemCoolsDownBetweenUses) {
    Load(Thing("Bad", false, 5, 0));
    // Of the two starting items only guard has a row in itemObjects, so the controller found is
    // the one on its button.
    auto* guard = game.Engine().FindObjectOfType<game::ItemController>();
    ASSERT_NE(guard, nullptr);
    auto* health = game.Engine().FindObjectOfType<game::HealthController>();
    guard->UseItem();
    guard->UseItem();  // a second tap inside the cooldown is refused
    // The refused tap must neither spend an item nor add a charge: 3 became 2, and there is one
    // charge.
    EXPECT_EQ(guard->itemData->Quantity(), 2);
    EXPECT_EQ(health->ShieldCharges(), 1);
    // The fill is read from a newly built draw list at each call. The list is kept in a local
    // because the item found is a pointer into it. A shade that is not drawn gives -1, which fails
    // the checks below instead of passing for an empty fill.
    auto shadeFill = [&] {
        const engine::DrawList shown = engine::BuildDrawList(game.Engine());
        const engine::DrawItem* shade = engine::FindDrawItem(shown, "Canvas/GuardButton/Shade");
        return shade ? shade->fillAmount : -1.0f;
    };
    EXPECT_NEAR(shadeFill(), 1.0f, 0.05f) << "the shade shows the whole cooldown";
    game.World().RunFor(1.0);
    // One of the 2 seconds has passed, so half the shade is left; after the next 1.1 s the
    // cooldown is over.
    EXPECT_NEAR(shadeFill(), 0.5f, 0.05f);
    game.World().RunFor(1.1);
    EXPECT_FALSE(Drawn("Canvas/GuardButton/Shade"));
    guard->UseItem();
    EXPECT_EQ(guard->itemData->Quantity(), 1);
    // Nothing has hit the player, so the first charge is still held and the second adds to it.
    EXPECT_EQ(health->ShieldCharges(), 2);
}

TEST_F(ItemEffectTest, TheChimeClimbsOverARowOfPickupsAndStartsAgainOnAMissOrAHit) {
    game.World().AddAsset("clips", R"({ "type": "AudioClipTable", "clips": [
        { "id": "note1", "tone": { "notes": [660], "noteSeconds": 0.1 } },
        { "id": "note2", "tone": { "notes": [740], "noteSeconds": 0.1 } },
        { "id": "note3", "tone": { "notes": [830], "noteSeconds": 0.1 } } ] })");
    game.World().AddAsset("sounds", R"({ "type": "AudioDatabase", "data": [
        { "id": "note1", "audioClip": "note1" }, { "id": "note2", "audioClip": "note2" },
        { "id": "note3", "audioClip": "note3" } ] })");
    auto& content = game.Engine().Content();
    engine::GetAudio().SetClips(content.GetAsset<engine::AudioClipTable>("clips"));
    // A note is looked up in two steps, from sound id to clip id in this database and from clip id
    // to tone in the clip table, so both are in place before the level loads.
    game::AudioManager::Instance()->audioDatabase = content.GetAsset<game::AudioDatabase>("sounds");
    std::string things;
    // The pickups stand 2 units apart at x = 4, out of the player's reach until touch() moves one
    // to the origin.
    for (int i = 0; i < 6; ++i)
        things += Thing("Good" + std::to_string(i), true, 4, 2.0f * i) + ", ";
    // Gone has a life of 1 s, so the five touches before the wait, three frames each, have to fit
    // inside it. If it ran out earlier, the miss would restart the row at another place.
    Load(things + Thing("Bad", false, -4, 0) + ", " + Thing("Gone", true, -4, 4, 0, 1.0f));
    auto touch = [&](const std::string& name) {
        Find(name.c_str())->GetTransform().SetPosition({0, 0, 0});
        game.World().Step(3);
    };
    // Four pickups over three notes: the fourth shows that the last note repeats and does not wrap
    // round to note1.
    for (const char* name : {"Good0", "Good1", "Good2", "Good3"}) touch(name);
    touch("Bad");
    touch("Good4");
    game.World().RunFor(1.0);  // "Gone" runs out untouched: a miss
    touch("Good5");
    std::vector<std::string> heard;
    // The history holds one clip for each of the six good pickups; the hit and the miss restart
    // the row without adding a clip of their own.
    for (const auto& played : engine::GetAudio().Recorder()->History())
        heard.push_back(played.clip);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"note1", "note2", "note3", "note3", "note1", "note1"}))
        << "up a note each pickup, the top note held, back to the first after the hit and the miss";
}

}  // namespace
