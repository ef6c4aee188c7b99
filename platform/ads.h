#pragma once
// The ad services the game calls: the main ad SDK (full-screen rewarded videos and
// interstitials, a bottom banner, each by placement id) and the partner banner SDK (a
// fixed-size banner by placement id). Both report on the caller's thread, from Advance(),
// which the owner calls once per frame: a call never answers inside itself.
//
// The desktop implementations simulate the services. Headless runs follow a script
// (placements fill after a delay; a full-screen ad ends after a set time with a set result);
// a window layer draws Showing()/Banner() and reports the player's skip through Skip().
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace platform {

/// How a full-screen ad ended.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
std::string_view ShowResultName(ShowResult result);
std::optional<ShowResult> ShowResultFromName(std::string_view name);

enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Center,
    BottomLeft,
    BottomCenter,
    BottomRight
};

/// Receives the main SDK's reports.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnAdsReady(const std::string& placementId) = 0;
    virtual void OnAdsError(const std::string& message) = 0;
    virtual void OnAdsDidStart(const std::string& placementId) = 0;
    /// Exactly once for every Show(), whatever happened to it.
    virtual void OnAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

/// The main ad SDK.
class AdSdk {
public:
    virtual ~AdSdk() = default;
    /// A listener stays registered until removed; remove it before it is destroyed.
    virtual void AddListener(AdListener* listener) = 0;
    virtual void RemoveListener(AdListener* listener) = 0;
    /// Starts the SDK once per process; later calls are ignored.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsReady(const std::string& placementId) const = 0;
    /// Shows a full-screen ad; one that cannot show ends as failed.
    virtual void Show(const std::string& placementId) = 0;
    virtual void SetBannerPosition(BannerPosition position) = 0;
    /// Shows the banner placement, loading a fresh banner when none is loaded.
    virtual void ShowBanner(const std::string& placementId) = 0;
    /// Hides the banner; with `destroy` the loaded banner is discarded too.
    virtual void HideBanner(bool destroy) = 0;
    virtual bool IsBannerLoaded() const = 0;
    /// Whether the banner is on screen.
    virtual bool IsBannerShowing() const = 0;
    /// Delivers what became due after `seconds` more of real time.
    virtual void Advance(double seconds) = 0;
};

enum class PartnerLogLevel { None, Error, Info, Debug };
enum class PartnerBannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    BottomLeft,
    BottomCenter,
    BottomRight
};

/// One banner of the partner SDK. Its handlers are called from the SDK's Advance().
class PartnerBanner {
public:
    struct Handlers {
        std::function<void()> onLoaded;
        std::function<void(const std::string& error)> onLoadFailed;
        std::function<void()> onDisplayed;
        std::function<void()> onInteraction;
    };
    virtual ~PartnerBanner() = default;
    virtual void SetHandlers(Handlers handlers) = 0;
    virtual void ClearHandlers() = 0;
    virtual void Load() = 0;
    /// Removes the banner from the screen for good; later calls do nothing.
    virtual void Destroy() = 0;
};

/// An instance of the partner SDK, created with the game's app id.
class PartnerBannerClient {
public:
    virtual ~PartnerBannerClient() = default;
    virtual const std::string& AppId() const = 0;
    virtual void SetLogLevel(PartnerLogLevel level) = 0;
    virtual PartnerLogLevel LogLevel() const = 0;
    virtual std::shared_ptr<PartnerBanner> CreateBanner(const std::string& placementId, int width,
                                                        int height,
                                                        PartnerBannerPosition position) = 0;
};

class PartnerBannerSdk {
public:
    virtual ~PartnerBannerSdk() = default;
    virtual std::shared_ptr<PartnerBannerClient> CreateClient(const std::string& appId) = 0;
    /// Delivers what became due after `seconds` more of real time.
    virtual void Advance(double seconds) = 0;
};

// ---------------------------------------------------------------------------------------
// Simulation

/// How one placement behaves in the simulation.
struct SimulatedPlacement {
    double loadSeconds = 1;                    ///< after start-up, or after the last show
    double adSeconds = 5;                      ///< a full-screen ad ends on its own after this
    ShowResult result = ShowResult::Finished;  ///< how it ends on its own
    bool fill = true;                          ///< false: the placement never becomes ready
};

/// The script of the simulated services; every placement not named uses `defaults`.
struct SimulatedAdScript {
    double initSeconds = 0.5;
    SimulatedPlacement defaults;
    std::map<std::string, SimulatedPlacement, std::less<>> placements;
    double partnerLoadSeconds = 0.5;
    bool partnerFill = true;

    const SimulatedPlacement& For(std::string_view placementId) const;
    /// Reads {"initSeconds", "loadSeconds", "adSeconds", "result", "fill", "placements":
    /// {name: {...}}, "partnerBanner": {"loadSeconds", "fill"}}; missing keys keep their
    /// defaults. Nothing, with the path of the bad value in `error`, on a malformed script.
    static std::optional<SimulatedAdScript> FromJson(const Json& j, std::string* error);
};

/// The simulated main SDK. Game ids are 7-digit numbers, as the real service's are.
class SimulatedAdSdk final : public AdSdk {
public:
    explicit SimulatedAdSdk(SimulatedAdScript script = {});

    void AddListener(AdListener* listener) override;
    void RemoveListener(AdListener* listener) override;
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsInitialized() const override { return initialized_; }
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId) override;
    void SetBannerPosition(BannerPosition position) override { bannerPosition_ = position; }
    void ShowBanner(const std::string& placementId) override;
    void HideBanner(bool destroy) override;
    bool IsBannerLoaded() const override { return banner_.has_value(); }
    bool IsBannerShowing() const override { return banner_ && banner_->visible; }
    void Advance(double seconds) override;

    /// The full-screen ad on screen, for a window to draw.
    struct FullScreenAd {
        std::string placementId;
        double elapsed = 0;
        double duration = 0;
    };
    const std::optional<FullScreenAd>& Showing() const { return showing_; }
    /// The player closed the ad early: it ends as skipped. False when none is showing.
    bool Skip();

    struct BannerAd {
        std::string placementId;
        BannerPosition position = BannerPosition::BottomCenter;
        bool visible = false;
    };
    const std::optional<BannerAd>& Banner() const { return banner_; }
    /// Banners loaded so far (each ShowBanner without a loaded banner loads one).
    int BannersLoaded() const { return bannersLoaded_; }

    const std::string& GameId() const { return gameId_; }
    bool TestMode() const { return testMode_; }
    bool InitializeCalled() const { return initializeCalled_; }
    /// Every Show() call, in order.
    const std::vector<std::string>& ShowRequests() const { return showRequests_; }
    SimulatedAdScript& Script() { return script_; }

private:
    struct Pending {
        enum class Kind { Ready, Error, Started, Finished } kind;
        std::string placementId;
        ShowResult result = ShowResult::Failed;
        std::string message;
    };
    void Queue(Pending event) { pending_.push_back(std::move(event)); }
    void Finish(ShowResult result);
    void Deliver(const Pending& event);
    double ReadyAt(std::string_view placementId) const;
    void QueueNewlyReady();

    SimulatedAdScript script_;
    std::vector<AdListener*> listeners_;
    std::vector<Pending> pending_;
    double clock_ = 0;
    bool initializeCalled_ = false;
    bool initialized_ = false;
    bool gameIdValid_ = false;
    double initAt_ = 0;
    std::string gameId_;
    bool testMode_ = false;
    std::map<std::string, double, std::less<>> reloadFrom_;  ///< when a placement began reloading
    std::map<std::string, bool, std::less<>> announced_;     ///< ready already reported
    std::optional<FullScreenAd> showing_;
    BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
    std::optional<BannerAd> banner_;
    int bannersLoaded_ = 0;
    std::vector<std::string> showRequests_;
};

/// The simulated partner SDK: banners load after a delay, or fail with "No fill".
class SimulatedPartnerBannerSdk final : public PartnerBannerSdk {
public:
    explicit SimulatedPartnerBannerSdk(SimulatedAdScript script = {});
    ~SimulatedPartnerBannerSdk() override;
    std::shared_ptr<PartnerBannerClient> CreateClient(const std::string& appId) override;
    void Advance(double seconds) override;

    /// A live banner, for a window to draw; Tap() reports the player's touch.
    struct BannerView {
        std::string placementId;
        int width = 0;
        int height = 0;
        PartnerBannerPosition position = PartnerBannerPosition::Centered;
        bool displayed = false;
    };
    std::vector<BannerView> Banners() const;
    /// Taps the displayed banner with this placement; false when there is none.
    bool Tap(const std::string& placementId);
    /// The clients created so far, in order.
    std::vector<std::shared_ptr<PartnerBannerClient>> Clients() const;
    SimulatedAdScript& Script();

private:
    class SimBanner;
    class SimClient;
    struct Shared;  ///< script, clock and banners; clients and banners may outlive the SDK

    std::shared_ptr<Shared> shared_;
    std::vector<std::weak_ptr<PartnerBannerClient>> clients_;
};

}  // namespace platform
