// The native ad view filled by the native-ad SDK from the ad network's stand-in over
// loopback: texts, both pictures, the buttons it frees, the download guards, and a click.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "devservices/native_ad_source.h"
#include "devservices/service_server.h"
#include "engine/core/draw_list.h"
#include "engine/core/sprite.h"
#include "engine/ui/button.h"
#include "game/ads/native_ad_controller.h"
#include "game/ads/native_ad_sdk.h"
#include "game/foundations/network_services.h"
#include "tests/support/fake_network.h"
#include "tests/support/test_world.h"

using testing_support::TestWorld;

namespace {

constexpr const char* kScreen = R"({ "objects": [
  { "name": "Cloud", "components": [ { "type": "CloudManager" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Ad", "rect": { "anchor": [0.5, 0.604], "size": [940, 330] }, "components": [
        { "type": "NativeAdController", "titleText": "Canvas/Ad/Title", "contextText": "Canvas/Ad/Body",
          "iconImg": "Canvas/Ad/Icon", "promoImg": "Canvas/Ad/Promo", "unloadedColor": "#D9E2EC",
          "hitBoxHeight": 330, "heightOffSetFromCenter": 200, "buttonsToLock": [ "Canvas/Ad/Install" ],
          "adButtonsToLock": [ { "buttonToLock": "Canvas/Video" } ], "nativeAdLocation": "gameOver" } ],
      "children": [
      { "name": "Title", "rect": { "size": [300, 70] }, "components": [ { "type": "Text" } ] },
      { "name": "Body", "rect": { "size": [400, 80] }, "components": [ { "type": "Text" } ] },
      { "name": "Icon", "rect": { "size": [110, 110] }, "components": [ { "type": "Image", "sprite": "white" } ] },
      { "name": "Promo", "rect": { "size": [440, 231] }, "components": [ { "type": "Image", "sprite": "white" } ] },
      { "name": "Install", "rect": { "size": [240, 80] }, "components": [ { "type": "Button" } ] } ] },
    { "name": "Video", "rect": { "anchor": [0.5, 0.2], "size": [240, 80] }, "components": [ { "type": "Button" } ] } ] } ] })";

// The same colour as unloadedColor in kScreen; change them together. The images are compared with
// it exactly.
const engine::Color kUnloaded{0xD9 / 255.0f, 0xE2 / 255.0f, 0xEC / 255.0f, 1};

// network is declared first and so destroyed last, which keeps the server up until world and the
// clients in it are gone. sdk and view are borrowed from the engine, and view is valid only while
// its screen is loaded.
struct NativeAdTest : ::testing::Test {
    std::unique_ptr<devservices::NativeAdSource> network;
    TestWorld world;
    game::NativeAdSdk* sdk = nullptr;
    game::NativeAdController* view = nullptr;

    void SetUp() override {
        std::string error;
        network = devservices::NativeAdSource::Start({}, &error);
        ASSERT_TRUE(network) << error;
        // Shared by the network services and the HTTP client's callback. The client hands its
        // completions to the queue instead of running them itself, and the lambda holds its own
        // reference to keep the queue alive.
        auto queue = std::make_shared<platform::CompletionQueue>();
        world.GetEngine().AddSystem(std::make_unique<game::NetworkServices>(
            queue, std::make_unique<platform::CurlHttpClient>([queue](std::function<void()> task) {
                queue->Post(std::move(task));
            }),
            std::make_unique<testing_support::PendingBackend>(), game::BackendSettings{}));
        auto owned = std::make_unique<game::NativeAdSdk>(network->BaseUrl());
        // The raw pointer is taken before the move below, which passes ownership to the engine and
        // empties owned.
        sdk = owned.get();
        world.GetEngine().AddSystem(std::move(owned));
        // "white" is listed without a picture, so Picture returns null for an image until a
        // download has given it pixels.
        world.AddAsset("sprites", R"({ "type": "SpriteTable", "sprites": [ { "id": "white" } ] })");
    }
    void Open() {
        world.AddScene("Screen", kScreen);
        world.LoadScene("Screen");
        world.Step();  // the view starts
        // Looked up again on every opening, since a pointer from an earlier screen no longer
        // refers to a live view.
        view = world.GetEngine().FindObjectOfType<game::NativeAdController>();
        ASSERT_NE(view, nullptr);
    }
    // Frames with real time between them, for the loopback answers.
    template <class Pred>
    bool StepUntil(Pred done, double seconds = 10) {
        // Simulated frames would otherwise run far ahead of the server; 2 ms of real time per
        // frame gives the loopback requests a chance to finish.
        return world.StepUntil(done, seconds, std::chrono::milliseconds(2));
    }
    // Tells the server to answer matching paths with a given status and body. It has to be called
    // before the request it should affect.
    void Fault(const platform::Json& fault) {
        httplib::Client admin(network->BaseUrl());
        auto res = admin.Post("/admin/faults",
                              {{devservices::ServiceServer::kAdminHeader, network->AdminToken()}},
                              fault.dump(), "application/json");
        // res is empty when the connection fails, so it is tested before the status is read.
        ASSERT_TRUE(res && res->status == 200);
    }
    engine::Image& Image(const char* path) {
        return *world.GetEngine()
                    .Scenes()
                    .GetSceneByName("Screen")
                    ->Find(path)
                    ->GetComponent<engine::Image>();
    }
    bool Interactable(const char* path) {
        return world.GetEngine()
            .Scenes()
            .GetSceneByName("Screen")
            ->Find(path)
            ->GetComponent<engine::Button>()
            ->interactable;
    }
    // Returns null both for a sprite that is not in the table and for one without pixels, so tests
    // also use it to ask whether a download has arrived.
    const engine::SpriteData* Picture(const char* path) {
        auto* sprites = world.GetEngine().Content().GetAsset<engine::SpriteTable>("sprites");
        const engine::SpriteData* s = sprites->Find(Image(path).sprite.name);
        return s && s->image ? s : nullptr;
    }
    std::vector<std::string> Texts() {
        return engine::VisibleTexts(engine::BuildDrawList(world.GetEngine()));
    }
};

TEST_F(NativeAdTest, AnAdFillsTheViewAndFreesItsButtons) {
    Open();
    EXPECT_EQ(Image("Canvas/Ad/Promo").color, kUnloaded);
    EXPECT_EQ(Image("Canvas/Ad/Icon").color, kUnloaded);
    EXPECT_FALSE(Interactable("Canvas/Ad/Install"));
    EXPECT_FALSE(Interactable("Canvas/Video"));

    // Waits for the icon as well as for registration, because its pixels are read below.
    ASSERT_TRUE(StepUntil([&] { return view->IsRegistered() && Picture("Canvas/Ad/Icon"); }));
    const auto texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Cloud Hopper"), texts.end());
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), "Jump from cloud to cloud and catch falling stars."),
        texts.end());
    const engine::SpriteData* promo = Picture("Canvas/Ad/Promo");
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->image->width, 640);
    EXPECT_EQ(promo->image->height, 336);
    EXPECT_EQ(promo->image->Alpha(0, 0), 255) << "the promotional picture is opaque";
    const engine::SpriteData* icon = Picture("Canvas/Ad/Icon");
    EXPECT_EQ(icon->image->width, 160);
    EXPECT_EQ(icon->image->Alpha(0, 0), 0) << "the icon keeps its clear corners";
    // White leaves the picture's own colours unchanged; the unloaded colour would tint it.
    EXPECT_EQ(Image("Canvas/Ad/Promo").color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(Image("Canvas/Ad/Icon").color, (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(Image("Canvas/Ad/Promo").preserveAspect);
    EXPECT_TRUE(Interactable("Canvas/Ad/Install"));
    // Video is listed under adButtonsToLock and not under buttonsToLock, so registration leaves it
    // locked.
    EXPECT_FALSE(Interactable("Canvas/Video")) << "the view frees only its own buttons";
    EXPECT_EQ(sdk->AdShownBy(*view), "cloudhopper");
}

// A game-over screen shown again and again: each new view's pictures take the place of the
// last one's, so the sprites (and their pixels) do not pile up.
TEST_F(NativeAdTest, ANewViewReplacesThePicturesOfTheOneThatWent) {
    // The table belongs to the engine's content and outlives each screen, which is why leftover
    // pictures would add up in it.
    auto* sprites = world.GetEngine().Content().GetAsset<engine::SpriteTable>("sprites");
    size_t afterFirst = 0;
    for (int visit = 0; visit < 3; ++visit) {
        Open();
        ASSERT_TRUE(StepUntil([&] { return view->IsRegistered() && Picture("Canvas/Ad/Icon"); }));
        if (visit == 0) afterFirst = sprites->sprites.size();
        EXPECT_EQ(sprites->sprites.size(), afterFirst) << visit;
        world.GetEngine().Scenes().UnloadSceneAsync("Screen");
        // The old scene must be gone before the next Open, or the lookups by type and by name
        // could still find the previous view.
        ASSERT_TRUE(
            StepUntil([&] { return !world.GetEngine().Scenes().GetSceneByName("Screen"); }));
    }
}

// A picture that does not decode is a failed download: the view stays as it was unloaded.
TEST_F(NativeAdTest, APictureThatDoesNotDecodeLeavesTheViewUnloaded) {
    // Status 200 makes the transfer itself succeed, so the failure can only come from decoding.
    // The prefix covers both the icon and the promotional picture, hence two expected errors.
    Fault({{"prefix", "/native/images"}, {"status", 200}, {"body", "not a picture"}});
    Open();
    for (const char* kind : {"icon", "promo"}) {
        world.ExpectError(
            fmt::format("Native ad image {}/native/images/cloudhopper/{}.png could not "
                        "be downloaded: not a PNG or JPEG picture",
                        network->BaseUrl(), kind));
    }
    ASSERT_TRUE(StepUntil([&] {
        return world.LogCapture().Contains(
            engine::LogLevel::Error,
            fmt::format("Native ad image {}/native/images/cloudhopper/promo.png "
                        "could not be downloaded: not a PNG or JPEG picture",
                        network->BaseUrl()));
    }));
    // Gives the view further frames after the error, to show that it does not register late.
    world.RunFor(0.6);
    EXPECT_FALSE(view->IsRegistered());
    EXPECT_EQ(Image("Canvas/Ad/Promo").color, kUnloaded);
    EXPECT_EQ(Picture("Canvas/Ad/Promo"), nullptr);
    EXPECT_FALSE(Interactable("Canvas/Ad/Install"));
}

// Only https, or http to this machine, and nothing larger than the cap.
TEST_F(NativeAdTest, DownloadsAreGuarded) {
    Open();
    // Lets the view's own ad finish first, so that none of its downloads can mix with those
    // started below. ResetState then takes the view back to unregistered with its button locked.
    ASSERT_TRUE(StepUntil([&] { return view->IsRegistered(); }));
    view->ResetState();
    struct Case {
        std::string url;
        size_t cap;
        std::string why;
    };
    const std::string promo = network->BaseUrl() + "/native/images/cloudhopper/promo.png";
    // The first two cases keep a cap of 2 << 20 = 2097152 bytes, so only the address can be
    // refused. The third uses the server's own address, which passes the address rule, and fails
    // on its 1000-byte cap.
    for (const Case& c : {Case{"http://ads.example.com/promo.png", 2 << 20,
                               "plain http is only allowed to this machine"},
                          Case{"file:///etc/passwd", 2 << 20, "only http and https are allowed"},
                          Case{promo, 1000, "the answer is larger than 1000 bytes"}}) {
        SCOPED_TRACE(c.url);
        const std::string error =
            fmt::format("Native ad image {} could not be downloaded: {}", c.url, c.why);
        world.ExpectError(error);
        view->maxImageBytes = c.cap;
        // Starts the download routine directly with the case's address, bypassing the ad answer
        // that would normally supply it.
        view->StartRoutine(view->GetAdImageCR(c.url, view->promoImg, false));
        ASSERT_TRUE(
            StepUntil([&] { return world.LogCapture().Contains(engine::LogLevel::Error, error); }));
        EXPECT_FALSE(view->IsRegistered());
        EXPECT_FALSE(Interactable("Canvas/Ad/Install"));
    }
}

TEST_F(NativeAdTest, ATapOnTheTouchAreaIsAClick) {
    Open();
    ASSERT_TRUE(StepUntil([&] { return view->IsRegistered(); }));
    // The lower edge of the touch area: 960 + 200 - 165 = 995. With a height of 330 the area
    // reaches up to 1325, so a tap at 980 misses and one at 1200 hits.
    EXPECT_EQ(view->GetViewHeight(), 1920 / 2 + 200 - 330 / 2);
    auto& input = world.GetEngine().GetInput();
    for (float y : {980.0f, 1200.0f}) {  // below the area, then inside it
        input.PointerPress({540, y});
        // A frame between press and release, so that the engine sees them as two separate events.
        world.Step();
        input.PointerRelease({540, y});
        world.Step(2);
    }
    ASSERT_EQ(sdk->Clicks().size(), 1u);
    EXPECT_EQ(sdk->Clicks()[0], "cloudhopper");
    EXPECT_TRUE(world.LogCapture().Contains(engine::LogLevel::Info, "Logged clickAd ad gameOver"));
}

// A screen drawn under the card and a popup drawn over it, both covering the whole screen.
constexpr const char* kLayers = R"({ "objects": [
  { "name": "Under", "components": [ { "type": "Canvas", "sortingOrder": -5 } ], "children": [
    { "name": "Back", "rect": { "stretch": true }, "components": [ { "type": "Image", "sprite": "white" } ] } ] },
  { "name": "Over", "active": false, "components": [ { "type": "Canvas", "sortingOrder": 10 } ], "children": [
    { "name": "Shade", "rect": { "stretch": true }, "components": [ { "type": "Image", "sprite": "white" } ] } ] } ] })";

TEST_F(NativeAdTest, ATapReachesTheCardOnlyWhenNothingOverItTakesIt) {
    Open();
    ASSERT_TRUE(StepUntil([&] { return view->IsRegistered(); }));
    world.AddScene("Layers", kLayers);
    // The popup starts inactive and is switched by each case; the screen under the card is active
    // throughout.
    engine::SceneObject* popup = world.LoadScene("Layers").Find("Over");
    ASSERT_NE(popup, nullptr);
    auto& input = world.GetEngine().GetInput();
    struct Case {
        const char* what;
        glm::vec2 at;  // inside the band
        bool popupOpen;
        size_t clicks;  // counted so far
    };
    // The card is 940 wide around x = 540, so it spans 70 to 1010, and the band starts at y = 995.
    // Points at x = 30 and x = 20 are therefore in the band but left of the card, and must not
    // count. The point {80, 1000} lies 10 inside the left edge and 5 above the lower one, so it
    // does. Counts are running totals: a row that repeats the previous number expects no new
    // click.
    const Case cases[] = {
        {"on the picture, a popup over the card", {540, 1200}, true, 0},
        {"beside the card, a popup over it", {30, 1200}, true, 0},
        {"on the picture, popup closed", {540, 1200}, false, 1},
        {"beside the card, over the screen under it", {30, 1200}, false, 1},
        {"at the band's height, left of the card", {20, 1000}, false, 1},
        {"on the card's edge", {80, 1000}, false, 2},
    };
    for (const Case& c : cases) {
        popup->SetActive(c.popupOpen);
        // Lets the popup's new state take effect before the press.
        world.Step();
        input.PointerPress(c.at);
        world.Step();
        input.PointerRelease(c.at);
        world.Step(2);
        EXPECT_EQ(sdk->Clicks().size(), c.clicks) << c.what;
    }
}

TEST_F(NativeAdTest, AViewBackOnScreenStartsCleanWithTheNextAd) {
    Open();
    ASSERT_TRUE(StepUntil([&] { return view->IsRegistered(); }));
    view->GetObject().SetActive(false);
    // Frames pass while the view is off, so that it goes through a real absence before it returns.
    world.RunFor(0.3);
    view->GetObject().SetActive(true);
    world.Step();
    ASSERT_TRUE(
        StepUntil([&] { return sdk->AdShownBy(*view) == "puzzleharbor" && view->IsRegistered(); }));
    const auto texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Puzzle Harbor"), texts.end());
    // The first ad's title must be gone, not merely joined by the new one.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Cloud Hopper"), texts.end());
}

}  // namespace
