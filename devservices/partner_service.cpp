/*
 * Puts an HTTP face on PartnerStore: device logins, a shared reward pool, tracking calls and admin
 * routes to inspect or change them. Partner routes pass through Endpoint, which checks the key and
 * secret and counts failures in GuessThrottle before the real handler runs. Handlers parse the
 * body, ask the store and turn its result into JSON. Start has a fixed order: folder, store,
 * credentials, routes, then serving, so no request meets a half-built service.
 */
#include "devservices/partner_service.h"

#include <chrono>
#include <mutex>

#include "devservices/partner_store.h"
#include "devservices/service_server.h"
#include "devservices/sqlite_statement.h"
#include "platform/files.h"
#include "platform/json.h"

namespace devservices {
namespace {

using platform::Json;
namespace errors = partner_errors;

// The service's error body, which the game reads as code and message.
void ReplyServiceError(httplib::Response& res, int status, const char* code,
                       const std::string& message) {
    Reply(res, status, {{"error", {{"code", code}, {"message", message}}}});
}

// A missing field and one of another type both read as "", so {"user_id": 7} is the same as no
// user_id. Callers only have to deal with the empty case.
std::string StringField(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Account ids answer logins verbatim: one holding "error" would turn a success into a
// failure at the game.
bool UsableAccountId(const std::string& id) {
    // The match is on any part of the id, so "terror1" is refused as well. An empty id passes, and
    // AdminLink hands it on to the store.
    return id.find("error") == std::string::npos && id.size() <= 256;
}

// Guessing the credentials: after a few failed checks close together, failing requests are
// answered 429 until a whole window passes without one. A request with the right
// credentials is never held up, and every request gets the same full check first, so the
// time it takes tells nothing either.
class GuessThrottle {
public:
    explicit GuessThrottle(std::chrono::milliseconds window) : window_(window) {}
    /// Counts a failed check; whether its answer is held back.
    bool Fail() {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        // The window runs from the latest failure, not the first, so steady guessing never gets a
        // fresh count. With a 60 s window and failures every 10 s, the sixth is held back; another
        // 50 s later still is, and one 61 s after that starts again at 1.
        if (now - last_ > window_) failures_ = 0;
        last_ = now;
        // Failures 1 to 5 return false and get the plain 401; from the sixth on the answer is 429.
        // The count is shared by all clients.
        return ++failures_ > kFreeFailures;
    }

private:
    static constexpr int kFreeFailures = 5;
    std::chrono::milliseconds window_;
    std::mutex mutex_;
    // Steady clock, so changing the system time neither shortens nor stretches the window.
    std::chrono::steady_clock::time_point last_;
    int failures_ = 0;
};

}  // namespace

// The state behind the service. Handlers run on the server's threads with a plain pointer to this
// object, so it must stay at one address and outlive serving; Stop comes before its destruction.
struct PartnerService::Impl {
    PartnerServiceOptions options;
    std::unique_ptr<PartnerStore> store;
    std::unique_ptr<ServiceServer> server;
    std::unique_ptr<GuessThrottle> guesses;

    void Routes();
    ServiceServer::Handler Endpoint(void (Impl::*handler)(const httplib::Request&,
                                                          httplib::Response&));
    void Login(const httplib::Request& req, httplib::Response& res);
    void Balance(const httplib::Request& req, httplib::Response& res);
    void Reward(const httplib::Request& req, httplib::Response& res);
    void Track(const httplib::Request& req, httplib::Response& res);
    void AdminSetPool(const httplib::Request& req, httplib::Response& res);
    void AdminLink(const httplib::Request& req, httplib::Response& res);
};

// A partner endpoint: the credentials first, then the handler (the server applies its fault
// switches before either).
ServiceServer::Handler PartnerService::Impl::Endpoint(void (Impl::*handler)(const httplib::Request&,
                                                                            httplib::Response&)) {
    // Wraps a member function so that a partner route can't be registered through here without the
    // credential check.
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
        // An absent header reads as empty text and takes the same path as a wrong one.
        if (!store->CheckCredentials(req.get_header_value("key"), req.get_header_value("secret"))) {
            if (guesses->Fail()) {
                // Whole seconds, rounded past the window: a count of 1500 gives 2 and 2000 gives
                // 3. The throttle resets only when strictly more than the window has passed, so
                // the extra second matters, and the header is never 0.
                res.set_header("Retry-After",
                               std::to_string(options.guessWindow.count() / 1000 + 1));
                return ReplyServiceError(res, 429, errors::kThrottled,
                                         "Too many wrong partner credentials; try again later");
            }
            return ReplyServiceError(res, 401, errors::kUnauthorized,
                                     "Missing or wrong partner credentials");
        }
        (this->*handler)(req, res);
    };
}

// Called once from Start, before the server runs. The admin routes don't go through Endpoint, so
// they ask for no partner key or secret.
void PartnerService::Impl::Routes() {
    server->Post("/endpoints/login/device-id", Endpoint(&Impl::Login));
    server->Get("/endpoints/balance", Endpoint(&Impl::Balance));
    server->Post("/endpoints/reward", Endpoint(&Impl::Reward));
    server->Post("/endpoints/track", Endpoint(&Impl::Track));

    server->AdminGet("/admin/pool", [this](const auto&, auto& res) {
        Reply(res, 200, {{"tvl", store->Pool()}});
    });
    server->AdminPost("/admin/pool",
                      [this](const auto& req, auto& res) { AdminSetPool(req, res); });
    server->AdminGet("/admin/ledger",
                     [this](const auto&, auto& res) { Reply(res, 200, store->ListLedger()); });
    server->AdminGet("/admin/tracks",
                     [this](const auto&, auto& res) { Reply(res, 200, store->ListTracks()); });
    server->AdminGet("/admin/devices",
                     [this](const auto&, auto& res) { Reply(res, 200, store->ListDevices()); });
    server->AdminPost("/admin/devices",
                      [this](const auto& req, auto& res) { AdminLink(req, res); });
    // The pattern takes exactly one path segment as the device id, so an id containing a slash
    // doesn't match as written.
    server->AdminDelete(R"(/admin/devices/([^/]+))", [this](const auto& req, auto& res) {
        if (!store->UnlinkDevice(req.matches[1].str()))
            return ReplyServiceError(res, 404, errors::kDeviceNotLinked, "No such device");
        Reply(res, 200, Json::object());
    });
    server->AdminPost("/admin/reset", [this](const auto&, auto& res) {
        // Goes back to the pool size this run was started with, not the one the database file was
        // created with.
        store->Reset(options.startingPool);
        Reply(res, 200, {{"tvl", store->Pool()}});
    });
}

void PartnerService::Impl::Login(const httplib::Request& req, httplib::Response& res) {
    // ObjectBody is given res too; when it yields no body, the handlers return without writing an
    // answer of their own.
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    // Refusals by the service's own rules come with status 200 and an error body, so a client has
    // to read the body to tell them from success. The app is checked before the device is looked
    // up.
    if (StringField(*body, "app_id") != store->AppId())
        return ReplyServiceError(res, 200, errors::kUnknownApp, "This app is not known to Tavlo");
    const auto account = store->AccountForDevice(StringField(*body, "device_id"));
    if (!account)
        return ReplyServiceError(res, 200, errors::kDeviceNotLinked,
                                 "No Tavlo account is linked to this device");
    Reply(res, 200, {{"id", *account}});
}

void PartnerService::Impl::Balance(const httplib::Request&, httplib::Response& res) {
    // This is the game's whole pool, not one player's balance; the request's contents aren't used.
    Reply(res, 200, {{"tvl", store->Pool()}});
}

void PartnerService::Impl::Reward(const httplib::Request& req, httplib::Response& res) {
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    const std::string user = StringField(*body, "user_id");
    const auto reward = body->find("reward");
    // A missing or non-numeric reward, such as "5" in quotes, becomes 0 and is left to Pay to
    // judge.
    const double amount = reward != body->end() && reward->is_number() ? reward->get<double>() : 0;
    double balance = 0;
    // Every result except Paid must return from its case: whatever leaves the switch is answered
    // as paid. A new PayResult therefore needs its own case here. balance is read only after Paid.
    switch (store->Pay(user, amount, &balance)) {
        case PartnerStore::PayResult::UnknownAccount:
            return ReplyServiceError(res, 200, errors::kUnknownUser, "No such Tavlo account");
        case PartnerStore::PayResult::BadAmount:
            return ReplyServiceError(res, 200, errors::kBadAmount, "The reward must be above 0");
        case PartnerStore::PayResult::PoolTooSmall:
            return ReplyServiceError(res, 200, errors::kPoolTooSmall,
                                     "The game's TVL pool cannot pay this reward");
        case PartnerStore::PayResult::Paid:
            break;
    }
    Reply(res, 200, {{"status", "paid"}, {"reward", amount}, {"balance", balance}});
}

void PartnerService::Impl::Track(const httplib::Request& req, httplib::Response& res) {
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    const std::string appId = StringField(*body, "app_id");
    if (appId != store->AppId())
        return ReplyServiceError(res, 200, errors::kUnknownApp, "This app is not known to Tavlo");
    // Only the app id is checked; a missing user_id is passed on as "".
    store->AddTrack(appId, StringField(*body, "user_id"));
    Reply(res, 200, {{"status", "tracked"}});
}

void PartnerService::Impl::AdminSetPool(const httplib::Request& req, httplib::Response& res) {
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    const auto tvl = body->find("tvl");
    // The order of the tests matters: the iterator may be read only once it is known not to be the
    // end, and the number only once the type is known. 0 is accepted and empties the pool.
    if (tvl == body->end() || !tvl->is_number() || tvl->get<double>() < 0)
        return ReplyServiceError(res, 400, errors::kBadRequest, "\"tvl\" is a number, 0 or more");
    store->SetPool(tvl->get<double>());
    Reply(res, 200, {{"tvl", store->Pool()}});
}

void PartnerService::Impl::AdminLink(const httplib::Request& req, httplib::Response& res) {
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    const std::string device = StringField(*body, "device_id");
    const std::string account = StringField(*body, "account_id");
    // StringField turns a missing device_id into "", so this also catches requests that leave it
    // out.
    if (device.empty() || device.size() > 256)
        return ReplyServiceError(res, 400, errors::kBadRequest, "\"device_id\" names the device");
    if (!UsableAccountId(account))
        return ReplyServiceError(res, 400, errors::kBadRequest, "\"account_id\" cannot be used");
    // The answer carries the id that LinkDevice returns rather than the one sent, since the
    // request may have named no account.
    Reply(res, 200, {{"device_id", device}, {"account_id", store->LinkDevice(device, account)}});
}

// ---- PartnerService ----

PartnerService::PartnerService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PartnerService::~PartnerService() {
    // Ends serving before Impl goes; its members are destroyed in reverse order, the throttle even
    // before the server that uses it.
    Stop();
}

std::unique_ptr<PartnerService> PartnerService::Start(const PartnerServiceOptions& options,
                                                      std::string* error) {
    std::string why;
    // error may be null, so the steps below write their reason to why and this passes it on only
    // if someone asked.
    auto fail = [&](std::string message) -> std::unique_ptr<PartnerService> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (options.key.empty() || options.secret.empty() || options.appId.empty())
        return fail("the partner key, secret and app id are needed");
    if (!platform::EnsureFolder(options.dataFolder, &why)) return fail(why);
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->guesses = std::make_unique<GuessThrottle>(options.guessWindow);
    const auto file = options.dataFolder / "partner.sqlite";
    // Must be asked before Open, which creates the file. Only a new database gets the starting
    // pool, so a restart keeps what earlier rewards left.
    const bool fresh = !std::filesystem::exists(file);
    impl->store = PartnerStore::Open(file, &why, options.maxDatabasePages);
    if (!impl->store) return fail(why);
    // The credentials are set at every start, so changed options take effect on an existing file.
    // The store reports failure by throwing, which is turned here into the null result callers
    // expect.
    try {
        impl->store->SetCredentials(options.key, options.secret, options.appId);
        if (fresh) impl->store->SetPool(options.startingPool);
    } catch (const StoreError& e) {
        return fail(e.what());
    }
    ServiceServerOptions serverOptions;
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    serverOptions.accessToken = options.accessToken;
    serverOptions.adminToken = options.adminToken;
    serverOptions.workers = options.workers;
    // Created after the store and given its routes before Start, because requests can arrive as
    // soon as it listens.
    impl->server = std::make_unique<ServiceServer>(std::move(serverOptions));
    impl->Routes();
    if (!impl->server->Start(&why)) return fail(why);
    return std::unique_ptr<PartnerService>(new PartnerService(std::move(impl)));
}

int PartnerService::Port() const {
    return impl_->server->Port();
}

std::string PartnerService::BaseUrl() const {
    return impl_->server->BaseUrl();
}

const std::string& PartnerService::AdminToken() const {
    return impl_->server->AdminToken();
}

void PartnerService::Stop() {
    // Also runs from the destructor, so it may come a second time after a call by hand. The store
    // stays open until the object itself goes.
    if (impl_ && impl_->server) impl_->server->Stop();
}

}  // namespace devservices
