/*
 * Simulates two ad services on clocks that move when the owner calls Advance. In the main SDK,
 * calls change state and queue events; Advance then settles start-up, the running ad and newly
 * loaded placements before delivering the queue to the listeners. The partner SDK keeps its
 * script, clock and banner list in one shared block, which its clients and banners refer to
 * weakly, and calls banner handlers directly from Advance. Delays and outcomes come from a script
 * that can be read from JSON.
 */
#include "platform/ads.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

namespace {

// Serves both directions, value to name and name to value, so a new result needs its entry here.
// Names match exactly, in lower case.
constexpr std::array<std::pair<std::string_view, ShowResult>, 3> kResultNames{{
    {"failed", ShowResult::Failed},
    {"skipped", ShowResult::Skipped},
    {"finished", ShowResult::Finished},
}};

bool IsDigits(const std::string& text, size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Reads the keys of one placement's script; false with the reason on a bad value.
bool ReadPlacement(const Json& j, SimulatedPlacement& out, const std::string& where,
                   std::string* error) {
    // Builds messages such as "simulation.placements.video.fill is true or false" and returns
    // false, so a check can report and leave in one statement.
    auto fail = [&](const std::string& key, const std::string& what) {
        if (error) *error = where + "." + key + " " + what;
        return false;
    };
    if (!j.is_object()) {
        if (error) *error = where + " is an object";
        return false;
    }
    for (const char* key : {"loadSeconds", "adSeconds"}) {
        // A missing key leaves the value the caller put in `out`, which is how inheritance from
        // the defaults works. After a failure `out` may be partly filled, so callers drop it.
        if (!j.contains(key)) continue;
        if (!j[key].is_number() || j[key].get<double>() < 0)
            return fail(key, "is a number of seconds, 0 or more");
        (std::string_view(key) == "loadSeconds" ? out.loadSeconds : out.adSeconds) =
            j[key].get<double>();
    }
    if (j.contains("result")) {
        const auto result = j["result"].is_string()
                                ? ShowResultFromName(j["result"].get<std::string>())
                                : std::nullopt;
        if (!result) return fail("result", "is one of \"finished\", \"skipped\", \"failed\"");
        out.result = *result;
    }
    if (j.contains("fill")) {
        if (!j["fill"].is_boolean()) return fail("fill", "is true or false");
        out.fill = j["fill"].get<bool>();
    }
    return true;
}

}  // namespace

std::string_view ShowResultName(ShowResult result) {
    for (const auto& [name, value] : kResultNames) {
        if (value == result) return name;
    }
    return "failed";
}

std::optional<ShowResult> ShowResultFromName(std::string_view name) {
    for (const auto& [n, value] : kResultNames) {
        if (n == name) return value;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Script

const SimulatedPlacement& SimulatedAdScript::For(std::string_view placementId) const {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    auto it = placements.find(placementId);
    return it != placements.end() ? it->second : defaults;
}

std::optional<SimulatedAdScript> SimulatedAdScript::FromJson(const Json& j, std::string* error) {
    SimulatedAdScript script;
    // Must come before the placements, which start as copies of these defaults. It also rejects a
    // script that is not an object before further keys are looked up.
    if (!ReadPlacement(j, script.defaults, "simulation", error)) return std::nullopt;
    if (j.contains("initSeconds")) {
        if (!j["initSeconds"].is_number() || j["initSeconds"].get<double>() < 0) {
            if (error) *error = "simulation.initSeconds is a number of seconds, 0 or more";
            return std::nullopt;
        }
        script.initSeconds = j["initSeconds"].get<double>();
    }
    if (j.contains("placements")) {
        if (!j["placements"].is_object()) {
            if (error) *error = "simulation.placements is an object of placement scripts";
            return std::nullopt;
        }
        for (const auto& [name, value] : j["placements"].items()) {
            // With {"loadSeconds": 2, "placements": {"video": {"result": "skipped"}}}, "video"
            // loads in 2 seconds, keeps the built-in 5 second length and ends as skipped.
            SimulatedPlacement placement = script.defaults;
            if (!ReadPlacement(value, placement, "simulation.placements." + name, error))
                return std::nullopt;
            script.placements[name] = placement;
        }
    }
    if (j.contains("partnerBanner")) {
        SimulatedPlacement partner;
        // Seeded with the partner's own delay so that an absent key keeps 0.5 and not the 1 second
        // of an ordinary placement. The top-level defaults are not inherited here.
        partner.loadSeconds = script.partnerLoadSeconds;
        if (!ReadPlacement(j["partnerBanner"], partner, "simulation.partnerBanner", error))
            return std::nullopt;
        script.partnerLoadSeconds = partner.loadSeconds;
        script.partnerFill = partner.fill;
    }
    return script;
}

// ---------------------------------------------------------------------------------------
// Main SDK

SimulatedAdSdk::SimulatedAdSdk(SimulatedAdScript script) : script_(std::move(script)) {
    // Placements named in the script are watched for readiness from the start; others join at
    // their first Show or ShowBanner.
    for (const auto& [name, placement] : script_.placements) announced_[name] = false;
}

void SimulatedAdSdk::AddListener(AdListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void SimulatedAdSdk::RemoveListener(AdListener* listener) {
    std::erase(listeners_, listener);
}

void SimulatedAdSdk::Initialize(const std::string& gameId, bool testMode) {
    if (initializeCalled_) return;
    initializeCalled_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    // A bad id is not reported here: the error waits until the start-up delay has passed in
    // Advance.
    gameIdValid_ = IsDigits(gameId, 7);
    initAt_ = clock_ + script_.initSeconds;
}

double SimulatedAdSdk::ReadyAt(std::string_view placementId) const {
    auto it = reloadFrom_.find(placementId);
    // Loading counts from start-up, or from the end of the placement's last ad. With the default
    // script and Initialize at clock 0, a placement is ready at 0.5 + 1 = 1.5; if its ad ends at
    // 7, it is ready again at 8.
    return (it != reloadFrom_.end() ? it->second : initAt_) + script_.For(placementId).loadSeconds;
}

bool SimulatedAdSdk::IsReady(const std::string& placementId) const {
    if (!initialized_ || !script_.For(placementId).fill) return false;
    if (showing_ && showing_->placementId == placementId) return false;
    // The small tolerance absorbs rounding in the summed clock: ten steps of 0.1 add up to
    // slightly less than 1 and would otherwise miss a deadline at 1.
    return clock_ + 1e-9 >= ReadyAt(placementId);
}

void SimulatedAdSdk::Show(const std::string& placementId) {
    showRequests_.push_back(placementId);
    announced_.try_emplace(placementId, false);
    // A refused request still gets its finish event, with no start event before it. The ad on
    // screen and the placement's load timing are left alone.
    if (showing_ || !IsReady(placementId)) {
        Queue({Pending::Kind::Finished, placementId, ShowResult::Failed, {}});
        return;
    }
    showing_ = FullScreenAd{placementId, 0, script_.For(placementId).adSeconds};
    // The result is just a filler here; start events are delivered without it.
    Queue({Pending::Kind::Started, placementId, ShowResult::Failed, {}});
}

void SimulatedAdSdk::ShowBanner(const std::string& placementId) {
    announced_.try_emplace(placementId, false);
    if (!IsReady(placementId)) {
        Queue({Pending::Kind::Error, placementId, ShowResult::Failed,
               "Banner " + placementId + " is not available"});
        return;
    }
    // A loaded banner is shown again without counting a new load, and keeps the position it was
    // loaded with. Another placement replaces it and takes the current position.
    if (banner_ && banner_->placementId == placementId) {
        banner_->visible = true;
        return;
    }
    banner_ = BannerAd{placementId, bannerPosition_, true};
    ++bannersLoaded_;
}

void SimulatedAdSdk::HideBanner(bool destroy) {
    if (!banner_) return;
    banner_->visible = false;
    if (destroy) banner_.reset();
}

bool SimulatedAdSdk::Skip() {
    if (!showing_) return false;
    Finish(ShowResult::Skipped);
    return true;
}

void SimulatedAdSdk::Finish(ShowResult result) {
    // Copied because the reset on the next line destroys the ad that holds the string. Callers
    // must make sure an ad is showing.
    const std::string placementId = showing_->placementId;
    showing_.reset();
    reloadFrom_[placementId] = clock_;
    // Clearing the mark lets the placement announce itself once more after it has reloaded.
    announced_[placementId] = false;
    Queue({Pending::Kind::Finished, placementId, result, {}});
}

void SimulatedAdSdk::QueueNewlyReady() {
    for (auto& [placementId, announced] : announced_) {
        if (!announced && IsReady(placementId)) {
            // Marked so that one load gives one ready event, however many times Advance runs while
            // the placement stays ready.
            announced = true;
            Queue({Pending::Kind::Ready, placementId, ShowResult::Failed, {}});
        }
    }
}

void SimulatedAdSdk::Advance(double seconds) {
    // A negative step counts as zero, so the clock cannot run backwards.
    clock_ += std::max(seconds, 0.0);
    if (initializeCalled_ && !initialized_ && gameIdValid_ && clock_ + 1e-9 >= initAt_)
        initialized_ = true;
    if (initializeCalled_ && !gameIdValid_ && clock_ + 1e-9 >= initAt_) {
        gameIdValid_ = true;  // report once; the SDK stays uninitialised
        // Puts start-up out of reach: now that the id passes as valid, the check above would
        // otherwise initialise the SDK on the next Advance.
        initAt_ = 1e300;
        Queue({Pending::Kind::Error,
               {},
               ShowResult::Failed,
               "Initialization failed: invalid game id \"" + gameId_ + "\""});
    }
    if (showing_) {
        // A large step can start and end an ad in one delivery: Show followed by Advance(5) on a 5
        // second ad reports the start, then the finish, in queue order.
        showing_->elapsed += std::max(seconds, 0.0);
        if (showing_->elapsed + 1e-9 >= showing_->duration)
            Finish(script_.For(showing_->placementId).result);
    }
    // Runs after the ad has ended, so a placement with no load delay queues its finish before its
    // next ready event.
    QueueNewlyReady();
    // Callbacks may call back in; what they queue is delivered by the next Advance.
    std::vector<Pending> due;
    // Taking the queue out first keeps the loop valid when a callback queues more events.
    due.swap(pending_);
    for (const auto& event : due) Deliver(event);
}

void SimulatedAdSdk::Deliver(const Pending& event) {
    // Callbacks may add or remove listeners, so the loop walks a copy. The check against the live
    // list skips a listener removed during this event, which may already be destroyed; one added
    // now gets the next event.
    const std::vector<AdListener*> listeners = listeners_;
    for (AdListener* l : listeners) {
        if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
        switch (event.kind) {
            case Pending::Kind::Ready:
                l->OnAdsReady(event.placementId);
                break;
            case Pending::Kind::Error:
                l->OnAdsError(event.message);
                break;
            case Pending::Kind::Started:
                l->OnAdsDidStart(event.placementId);
                break;
            case Pending::Kind::Finished:
                l->OnAdsDidFinish(event.placementId, event.result);
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Partner banner SDK

struct SimulatedPartnerBannerSdk::Shared {
    SimulatedAdScript script;
    double clock = 0;
    // Weak, so the list does not keep a banner alive once its owners let go. Banners point back
    // weakly too, so there is no ownership cycle.
    std::vector<std::weak_ptr<SimBanner>> banners;
};

class SimulatedPartnerBannerSdk::SimBanner final : public PartnerBanner {
public:
    enum class State { Created, Loading, Displayed, Failed, Destroyed };
    BannerView view;
    State state = State::Created;
    double loadAt = 0;
    Handlers handlers;
    std::weak_ptr<Shared> shared;

    void SetHandlers(Handlers h) override { handlers = std::move(h); }
    void ClearHandlers() override { handlers = {}; }
    void Load() override {
        auto s = shared.lock();
        // Ignored once the SDK or the banner is gone, and while a load is running, so repeated
        // calls do not push the deadline back. A displayed or failed banner may load again.
        if (!s || state == State::Destroyed || state == State::Loading) return;
        state = State::Loading;
        loadAt = s->clock + s->script.partnerLoadSeconds;
    }
    void Destroy() override {
        state = State::Destroyed;
        view.displayed = false;
        handlers = {};
    }
};

class SimulatedPartnerBannerSdk::SimClient final : public PartnerBannerClient {
public:
    SimClient(std::string appId, std::weak_ptr<Shared> shared)
        : appId_(std::move(appId)), shared_(std::move(shared)) {}
    const std::string& AppId() const override { return appId_; }
    void SetLogLevel(PartnerLogLevel level) override { level_ = level; }
    PartnerLogLevel LogLevel() const override { return level_; }
    std::shared_ptr<PartnerBanner> CreateBanner(const std::string& placementId, int width,
                                                int height,
                                                PartnerBannerPosition position) override {
        auto banner = std::make_shared<SimBanner>();
        banner->view = BannerView{placementId, width, height, position, false};
        banner->shared = shared_;
        // If the SDK is gone, the caller still gets a banner, but it is in no list and its Load
        // does nothing.
        if (auto s = shared_.lock()) s->banners.push_back(banner);
        return banner;
    }

private:
    std::string appId_;
    std::weak_ptr<Shared> shared_;
    PartnerLogLevel level_ = PartnerLogLevel::Error;
};

SimulatedPartnerBannerSdk::SimulatedPartnerBannerSdk(SimulatedAdScript script)
    : shared_(std::make_shared<Shared>()) {
    shared_->script = std::move(script);
}

SimulatedAdScript& SimulatedPartnerBannerSdk::Script() {
    // Edits act on the live script. The delay is read when Load is called and the fill when that
    // load falls due, so changing the fill also affects loads under way.
    return shared_->script;
}

SimulatedPartnerBannerSdk::~SimulatedPartnerBannerSdk() = default;

std::shared_ptr<PartnerBannerClient> SimulatedPartnerBannerSdk::CreateClient(
    const std::string& appId) {
    auto client = std::make_shared<SimClient>(appId, shared_);
    clients_.push_back(client);
    return client;
}

std::vector<std::shared_ptr<PartnerBannerClient>> SimulatedPartnerBannerSdk::Clients() const {
    std::vector<std::shared_ptr<PartnerBannerClient>> live;
    for (const auto& c : clients_) {
        // Clients are held weakly, so one that its owners have released is left out.
        if (auto client = c.lock()) live.push_back(client);
    }
    return live;
}

void SimulatedPartnerBannerSdk::Advance(double seconds) {
    shared_->clock += std::max(seconds, 0.0);
    std::erase_if(shared_->banners, [](const auto& b) { return b.expired(); });
    // Creating a banner in a handler grows the shared list, which would break a loop over it.
    // Banners created that way wait for the next Advance.
    const auto banners = shared_->banners;  // handlers may create banners
    for (const auto& weak : banners) {
        auto banner = weak.lock();
        if (!banner || banner->state != SimBanner::State::Loading ||
            shared_->clock + 1e-9 < banner->loadAt)
            continue;
        if (shared_->script.partnerFill) {
            banner->state = SimBanner::State::Displayed;
            banner->view.displayed = true;
            // The handler is copied before the call because it may destroy its banner, which
            // clears the stored handlers while this one is still running. The display handler is
            // fetched afterwards, so a banner destroyed on load reports no display.
            if (auto onLoaded = banner->handlers.onLoaded) onLoaded();
            if (auto onDisplayed = banner->handlers.onDisplayed;
                onDisplayed && banner->view.displayed)
                onDisplayed();
        } else {
            banner->state = SimBanner::State::Failed;
            if (auto onFailed = banner->handlers.onLoadFailed) onFailed("No fill");
        }
    }
}

std::vector<SimulatedPartnerBannerSdk::BannerView> SimulatedPartnerBannerSdk::Banners() const {
    std::vector<BannerView> views;
    for (const auto& weak : shared_->banners) {
        auto banner = weak.lock();
        // Banners that are still loading or have failed are listed as well; the `displayed` flag
        // tells them apart.
        if (banner && banner->state != SimBanner::State::Destroyed) views.push_back(banner->view);
    }
    return views;
}

bool SimulatedPartnerBannerSdk::Tap(const std::string& placementId) {
    for (const auto& weak : shared_->banners) {
        auto banner = weak.lock();
        if (!banner || !banner->view.displayed || banner->view.placementId != placementId) continue;
        // The first displayed match takes the tap, which counts even without a handler. Returning
        // straight away matters, since the handler may create a banner and invalidate this loop.
        if (auto onTap = banner->handlers.onInteraction) onTap();
        return true;
    }
    return false;
}

}  // namespace platform
