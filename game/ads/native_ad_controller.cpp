/*
 * Carries what a native ad card displays and whether it may be tapped, while NativeAdSdk decides
 * when. Start takes a number for the view, tints its images as unloaded and locks its buttons.
 * GetAdImageCR then downloads and decodes a picture and stores it under a sprite id made from that
 * number. The promotional picture ends in RegisterView, which frees buttonsToLock and opens the
 * card to taps; the icon changes only its own image. ResetState puts the card back to empty and
 * locked before another ad.
 */
#include "game/ads/native_ad_controller.h"

#include <fmt/format.h>

#include <set>

#include "engine/content/content.h"
#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/core/requests.h"
#include "engine/log.h"
#include "engine/media/image_decode.h"
#include "game/cloud/cloud_manager.h"
#include "game/foundations/network_services.h"

namespace game {
namespace {

// Numbers of the views alive: a new view takes the lowest free one, so its pictures replace
// those of a view that went (a game-over screen shown again) instead of piling up.
std::set<int>& ViewsAlive() {
    // One set shared by all views and created on first use. It has no lock, so views have to start
    // and be destroyed on the same thread.
    static std::set<int> alive;
    return alive;
}

}  // namespace

void NativeAdController::Register(engine::Registry& r) {
    engine::RegisterRecord<AdButton>(r, "AdButton").Field("buttonToLock", &AdButton::buttonToLock);
    engine::RegisterComponent<NativeAdController>(r, "NativeAdController")
        .Field("titleText", &NativeAdController::titleText)
        .Field("contextText", &NativeAdController::contextText)
        .Field("iconImg", &NativeAdController::iconImg)
        .Field("promoImg", &NativeAdController::promoImg)
        .Field("unloadedColor", &NativeAdController::unloadedColor)
        .Field("hitBoxHeight", &NativeAdController::hitBoxHeight)
        .Field("heightOffSetFromCenter", &NativeAdController::heightOffSetFromCenter)
        .Field("buttonDelay", &NativeAdController::buttonDelay)
        .Field("buttonsToLock", &NativeAdController::buttonsToLock)
        .Field("adButtonsToLock", &NativeAdController::adButtonsToLock)
        .Field("nativeAdLocation", &NativeAdController::nativeAdLocation)
        .Field("maxImageBytes", &NativeAdController::maxImageBytes);
}

// The search for a number begins at 1: with views 1 and 3 alive, the new one becomes 2 and its
// pictures are stored as "nativeAd2Icon" and "nativeAd2Promo".
void NativeAdController::Start() {
    std::set<int>& alive = ViewsAlive();
    viewNumber_ = 1;
    while (alive.contains(viewNumber_)) ++viewNumber_;
    alive.insert(viewNumber_);
    Tint(unloadedColor);
    LockButtons(true);
}

void NativeAdController::OnDestroy() {
    // Zero means Start never ran, so there is no number to give back.
    if (viewNumber_ > 0) ViewsAlive().erase(viewNumber_);
}

void NativeAdController::OnEnable() {
    StartRoutine(ButtonDelayCR());
}

engine::Routine NativeAdController::ButtonDelayCR() {
    co_await engine::WaitForSeconds(buttonDelay);
}

// Setting registered_ is what lets NativeAdSdk::TakeTaps consider this view.
void NativeAdController::RegisterView(const engine::RgbaImage& /*texture*/) {
    registered_ = true;
    for (const auto& button : buttonsToLock) {
        if (engine::Button* b = button.Get()) b->interactable = true;
    }
}

void NativeAdController::UnregisterView(bool /*wasError*/) {}

void NativeAdController::ActivateButtons() {}

// The result is the lower edge of the touch band, not a height; the caller adds hitBoxHeight for
// the upper edge. On a screen 1920 high with the default fields it is 960 + 0 - 150 = 810, so the
// band runs from 810 to 1110.
int NativeAdController::GetViewHeight() const {
    const int screenHeight = engine::Engine::Current().ScreenSize().y;
    return screenHeight / 2 + heightOffSetFromCenter - hitBoxHeight / 2;
}

// Clearing registered_ stops taps on the old ad at once. The view keeps its number, so the next
// ad's pictures overwrite the old ones under the same sprite ids.
void NativeAdController::ResetState() {
    registered_ = false;
    LockButtons(true);
    for (const auto* image : {&iconImg, &promoImg}) {
        if (engine::Image* i = image->Get()) i->sprite = {};
    }
    Tint(unloadedColor);
    for (const auto* label : {&titleText, &contextText}) {
        if (engine::Text* t = label->Get()) t->SetText("");
    }
}

void NativeAdController::SendAnalytics() {
    if (CloudManager* cloud = CloudManager::Instance())
        cloud->LogEvent("clickAd", "ad", nativeAdLocation);
}

engine::Routine NativeAdController::GetAdImageCR(std::string url,
                                                 engine::Ref<engine::Image> sourceImage,
                                                 bool isIcon) {
    if (!sourceImage) {
        engine::Log::Error("Native ad: no image to show {0} on", url);
        co_return;
    }
    // An empty error is the go-ahead: a refused address or a missing network fills it, which skips
    // the download and ends in the shared failure branch below.
    std::string error = platform::CheckHttpUrl(url);
    NetworkServices* network = NetworkServices::Find();
    if (error.empty() && !network) error = "no network";
    std::optional<engine::RgbaImage> picture;
    if (error.empty()) {
        platform::HttpRequest request;
        request.url = url;
        request.maxResponseBytes = maxImageBytes;
        const platform::HttpResponse answer = co_await engine::Fetch(network->Http(), request);
        if (!answer.Ok()) {
            error = answer.error;
        } else {
            // A file that is no picture is as good as none.
            picture = engine::DecodeImage(
                {reinterpret_cast<const uint8_t*>(answer.body.data()), answer.body.size()}, &error);
        }
    }
    auto* sprites = engine::Engine::Current().Content().GetAsset<engine::SpriteTable>("sprites");
    if (picture && !sprites) error = "no sprite table";
    if (!picture || !sprites) {
        engine::Log::Error("Native ad image {0} could not be downloaded: {1}", url, error);
        co_await engine::WaitForSeconds(0.5f);
        co_return;
    }
    // The reference is resolved only now, after the wait, because a pointer taken before the
    // download could outlive its image.
    engine::Image* image = sourceImage.Get();
    if (!image) co_return;  // the view went while the picture came
    // Pixels are four bytes with alpha last, so the loop writes bytes 3, 7, 11 and so on. The icon
    // keeps its own transparency.
    if (!isIcon) {
        // The promotional picture is drawn opaque.
        for (size_t i = 3; i < picture->pixels.size(); i += 4) picture->pixels[i] = 255;
    }
    const std::string id = SpriteIdFor(isIcon);
    sprites->SetImage(id, std::move(*picture));
    image->sprite = {id};
    if (isIcon) co_return;
    // Both images lose the unloaded tint here, even if the icon is still on its way; an icon that
    // comes first stays tinted until this point.
    Tint({1, 1, 1, 1});
    // The pixels were moved into the sprite table above, so the picture has to be read back from
    // there.
    RegisterView(*sprites->Find(id)->image);
    image->preserveAspect = true;
}

void NativeAdController::LockButtons(bool locked) {
    for (const auto& button : buttonsToLock) {
        if (engine::Button* b = button.Get()) b->interactable = !locked;
    }
    for (const AdButton& holder : adButtonsToLock) {
        if (engine::Button* b = holder.ButtonToLock()) b->interactable = !locked;
    }
}

void NativeAdController::Tint(const engine::Color& color) {
    for (const auto* image : {&iconImg, &promoImg}) {
        if (engine::Image* i = image->Get()) i->color = color;
    }
}

std::string NativeAdController::SpriteIdFor(bool isIcon) const {
    return fmt::format("nativeAd{}{}", viewNumber_, isIcon ? "Icon" : "Promo");
}

}  // namespace game
