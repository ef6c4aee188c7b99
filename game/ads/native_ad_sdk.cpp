/*
 * Keeps one Fill record per native ad view and takes each from request to click. LateFrame handles
 * a tap first, then, at most four times a second, lets FindViews match the records to the active
 * views and Request ask the network for ads. An answer is decoded, its texts are set and two
 * picture downloads start on the view. The token in Fill::request ties an answer to one showing of
 * the view: once the token is dropped, a late answer does nothing.
 */
#include "game/ads/native_ad_sdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/ads/native_ad_controller.h"
#include "game/foundations/network_services.h"
#include "platform/android.h"
#include "platform/json.h"

namespace game {
namespace {

constexpr double kScanSeconds = 0.25;  // views are looked for a few times a second
// 65,536 bytes, for the JSON answer alone; pictures have their own limit in the view.
constexpr size_t kMaxAnswerBytes = 64 << 10;

// Percent-encodes a query value byte by byte, so "home top" becomes "home%20top" and an "&" cannot
// start another parameter. The loop variable is unsigned because std::isalnum is undefined for
// negative values, which bytes above 127 could otherwise be.
std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

// The card takes a tap in its band only when nothing drawn over it (a popup, a full-screen ad)
// takes the tap first.
bool TapReaches(engine::Engine& engine, const NativeAdController& view, glm::vec2 point) {
    const auto* ui = engine.GetSystem<engine::UiSystem>();
    const engine::SceneObject* hit = ui ? ui->HitTest(engine, point) : nullptr;
    return !hit || !engine::DrawnOver(engine, *hit, view.GetObject());
}

std::string Field(const platform::Json& ad, const char* key) {
    return ad.contains(key) && ad[key].is_string() ? ad[key].get<std::string>() : std::string();
}

}  // namespace

std::optional<NativeAd> DecodeNativeAd(std::string_view body) {
    const auto ad = platform::ParseJson(body);
    if (!ad || !ad->is_object()) return std::nullopt;
    // The values are matched to NativeAd's members by position. All six are strings, so a changed
    // order would still compile and put texts in the wrong places. An empty object gives an ad
    // with empty fields, not nothing.
    return NativeAd{Field(*ad, "id"),      Field(*ad, "title"),    Field(*ad, "body"),
                    Field(*ad, "iconUrl"), Field(*ad, "imageUrl"), Field(*ad, "clickUrl")};
}

NativeAdSdk::NativeAdSdk(std::string networkUrl) : networkUrl_(std::move(networkUrl)) {}

void NativeAdSdk::LateFrame(engine::Engine& engine) {
    // Taps are read ahead of the scan limit, since a release that falls between two scans would
    // otherwise be missed.
    TakeTaps(engine);
    const double now = engine.GetTime().realtimeSinceStartup;
    if (now < nextScan_) return;
    nextScan_ = now + kScanSeconds;
    FindViews(engine);
}

void NativeAdSdk::FindViews(engine::Engine& engine) {
    // Records of destroyed views go first, because the last loop calls through f.view without
    // checking it.
    std::erase_if(fills_, [](const Fill& f) { return !f.view; });
    // Each mark is cleared, then set again for the views found active; a record still unmarked
    // afterwards has left the screen. A view that goes and returns between two scans is not
    // noticed and keeps its ad.
    for (Fill& f : fills_) f.onScreen = false;
    for (NativeAdController* view : engine.FindObjectsOfType<NativeAdController>()) {
        if (!view->IsActiveAndEnabled()) continue;
        auto it = std::find_if(fills_.begin(), fills_.end(),
                               [view](const Fill& f) { return f.view.Get() == view; });
        if (it == fills_.end()) {
            Fill fresh;
            fresh.view = view;
            // Inserting may move the vector's storage, so the iterator is taken from the
            // insertion.
            it = fills_.insert(fills_.end(), std::move(fresh));
        }
        it->onScreen = true;
    }
    for (Fill& f : fills_) {
        if (!f.onScreen) {
            // Gone from the screen: the next time it shows it starts clean.
            f.request.reset();
            f.requested = false;
            continue;
        }
        if (f.requested) continue;
        // A non-empty id means an earlier ad was written to the view, so it is wiped before the
        // new request.
        if (!f.adId.empty()) f.view->ResetState();
        f.adId.clear();
        f.clickUrl.clear();
        Request(f);
    }
}

void NativeAdSdk::Request(Fill& fill) {
    // Set before the early return and left set after a failure, so a view without an ad is not
    // asked for again until it has been off screen.
    fill.requested = true;
    NetworkServices* network = NetworkServices::Find();
    if (!network || networkUrl_.empty()) return;
    platform::HttpRequest request;
    request.url = networkUrl_ + "/native/ad?placement=" + Escape(fill.view->nativeAdLocation);
    request.maxResponseBytes = kMaxAnswerBytes;
    // Only the token's lifetime matters, not its value. The Fill keeps the one lasting reference,
    // so it expires when the view leaves, its record is erased or this system is destroyed. The
    // callback therefore tests it before touching anything through `this`.
    auto token = std::make_shared<int>(0);
    fill.request = token;
    engine::Ref<NativeAdController> view = fill.view;
    std::weak_ptr<int> alive = token;
    network->Http().Send(request, [this, view, alive](const platform::HttpResponse& answer) {
        if (alive.expired() || !view) return;  // the view left the screen meanwhile
        // The record is looked up again because fills_ may have grown or shrunk during the
        // request, leaving `fill` dangling.
        auto it = std::find_if(fills_.begin(), fills_.end(),
                               [&](const Fill& f) { return f.view == view; });
        if (it == fills_.end()) return;
        it->request.reset();
        const auto ad = answer.Ok() ? DecodeNativeAd(answer.body) : std::nullopt;
        if (!ad) {
            engine::Log::Warning("Native ad: no ad for {0} ({1})", view->nativeAdLocation,
                                 answer.Ok() ? "not an ad" : answer.error);
            return;
        }
        it->adId = ad->id;
        it->clickUrl = ad->clickUrl;
        NativeAdController& v = *view;
        if (engine::Text* t = v.titleText.Get()) t->SetText(ad->title);
        if (engine::Text* t = v.contextText.Get()) t->SetText(ad->body);
        // The two downloads run independently, and either may finish first; only the second one
        // registers the view.
        v.StartRoutine(v.GetAdImageCR(ad->iconUrl, v.iconImg, true));
        v.StartRoutine(v.GetAdImageCR(ad->imageUrl, v.promoImg, false));
    });
}

// A tap on a shown ad's touch area: the view's band of height, across the card's own width.
void NativeAdSdk::TakeTaps(engine::Engine& engine) {
    const engine::Input& input = engine.GetInput();
    if (!input.GetMouseButtonUp(0)) return;
    const glm::vec2 point = input.MousePosition();
    const float y = point.y;
    for (Fill& f : fills_) {
        NativeAdController* view = f.view.Get();
        if (!view || !view->IsActiveAndEnabled() || !view->IsRegistered()) continue;
        const int bottom = view->GetViewHeight();
        if (y < bottom || y > bottom + view->hitBoxHeight) continue;
        const engine::ScreenRect card = engine::RectOnScreen(view->GetObject());
        if (point.x < card.min.x || point.x > card.Max().x) continue;
        if (!TapReaches(engine, *view, point)) continue;
        view->SendAnalytics();
        clicks_.push_back(f.adId);
        if (!f.clickUrl.empty()) platform::Android::Launcher().OpenUrl(f.clickUrl);
        // One tap counts for one view at most, even where bands overlap.
        return;
    }
}

// The id is known once the answer is decoded, so it can be returned before the pictures are up.
std::string NativeAdSdk::AdShownBy(const NativeAdController& view) const {
    for (const Fill& f : fills_) {
        if (f.view.Get() == &view) return f.adId;
    }
    return {};
}

}  // namespace game
