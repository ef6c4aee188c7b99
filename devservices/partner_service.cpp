#include "devservices/partner_service.h"

#include <httplib.h>

#include <thread>

#include "devservices/fault_switches.h"
#include "devservices/partner_store.h"
#include "platform/files.h"
#include "platform/json.h"

namespace devservices {
namespace {

using platform::Json;
namespace errors = partner_errors;
constexpr const char* kJson = "application/json";
constexpr size_t kWorkers = 16;

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), kJson);
}

// The service's error body, which the game reads as code and message.
void ReplyError(httplib::Response& res, int status, const char* code, const std::string& message) {
    Reply(res, status, {{"error", {{"code", code}, {"message", message}}}});
}

// The body as a JSON object whatever its content type, or nothing after answering 400.
std::optional<Json> ObjectBody(const httplib::Request& req, httplib::Response& res) {
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        ReplyError(res, 400, errors::kBadRequest, "The body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

std::string StringField(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Account ids answer logins verbatim: one holding "error" would turn a success into a
// failure at the game.
bool UsableAccountId(const std::string& id) {
    return id.find("error") == std::string::npos && id.size() <= 256;
}

}  // namespace

struct PartnerService::Impl {
    PartnerServiceOptions options;
    std::unique_ptr<PartnerStore> store;
    FaultSwitches faults;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    void Routes();
    httplib::Server::Handler Endpoint(void (Impl::*handler)(const httplib::Request&,
                                                            httplib::Response&));
    void Login(const httplib::Request& req, httplib::Response& res);
    void Balance(const httplib::Request& req, httplib::Response& res);
    void Reward(const httplib::Request& req, httplib::Response& res);
    void Track(const httplib::Request& req, httplib::Response& res);
    void AdminSetPool(const httplib::Request& req, httplib::Response& res);
    void AdminLink(const httplib::Request& req, httplib::Response& res);
};

// A partner endpoint: fault switches first, then the credentials, then the handler.
httplib::Server::Handler PartnerService::Impl::Endpoint(
    void (Impl::*handler)(const httplib::Request&, httplib::Response&)) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
        if (faults.Apply(req, res)) return;
        if (!store->CheckCredentials(req.get_header_value("key"),
                                     req.get_header_value("secret"))) {
            return ReplyError(res, 401, errors::kUnauthorized,
                              "Missing or wrong partner credentials");
        }
        (this->*handler)(req, res);
    };
}

void PartnerService::Impl::Routes() {
    server->Post("/endpoints/login/device-id", Endpoint(&Impl::Login));
    server->Get("/endpoints/balance", Endpoint(&Impl::Balance));
    server->Post("/endpoints/reward", Endpoint(&Impl::Reward));
    server->Post("/endpoints/track", Endpoint(&Impl::Track));

    server->Get("/admin/pool", [this](const auto&, auto& res) {
        Reply(res, 200, {{"tvl", store->Pool()}});
    });
    server->Post("/admin/pool", [this](const auto& req, auto& res) { AdminSetPool(req, res); });
    server->Get("/admin/ledger",
                [this](const auto&, auto& res) { Reply(res, 200, store->ListLedger()); });
    server->Get("/admin/tracks",
                [this](const auto&, auto& res) { Reply(res, 200, store->ListTracks()); });
    server->Get("/admin/devices",
                [this](const auto&, auto& res) { Reply(res, 200, store->ListDevices()); });
    server->Post("/admin/devices", [this](const auto& req, auto& res) { AdminLink(req, res); });
    server->Delete(R"(/admin/devices/([^/]+))", [this](const auto& req, auto& res) {
        if (!store->UnlinkDevice(req.matches[1].str()))
            return ReplyError(res, 404, errors::kDeviceNotLinked, "No such device");
        Reply(res, 200, Json::object());
    });
    server->Post("/admin/reset", [this](const auto&, auto& res) {
        store->Reset(options.startingPool);
        Reply(res, 200, {{"tvl", store->Pool()}});
    });
    faults.Register(*server, "/admin/faults");
    server->set_exception_handler([](const auto&, auto& res, std::exception_ptr) {
        ReplyError(res, 500, "internal", "Internal error");
    });
}

void PartnerService::Impl::Login(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    if (StringField(*body, "app_id") != store->AppId())
        return ReplyError(res, 200, errors::kUnknownApp, "This app is not known to Tavlo");
    const auto account = store->AccountForDevice(StringField(*body, "device_id"));
    if (!account)
        return ReplyError(res, 200, errors::kDeviceNotLinked,
                          "No Tavlo account is linked to this device");
    Reply(res, 200, {{"id", *account}});
}

void PartnerService::Impl::Balance(const httplib::Request&, httplib::Response& res) {
    Reply(res, 200, {{"tvl", store->Pool()}});
}

void PartnerService::Impl::Reward(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    const std::string user = StringField(*body, "user_id");
    const auto reward = body->find("reward");
    const double amount = reward != body->end() && reward->is_number() ? reward->get<double>() : 0;
    double balance = 0;
    switch (store->Pay(user, amount, &balance)) {
        case PartnerStore::PayResult::UnknownAccount:
            return ReplyError(res, 200, errors::kUnknownUser, "No such Tavlo account");
        case PartnerStore::PayResult::BadAmount:
            return ReplyError(res, 200, errors::kBadAmount, "The reward must be above 0");
        case PartnerStore::PayResult::PoolTooSmall:
            return ReplyError(res, 200, errors::kPoolTooSmall,
                              "The game's TVL pool cannot pay this reward");
        case PartnerStore::PayResult::Paid:
            break;
    }
    Reply(res, 200, {{"status", "paid"}, {"reward", amount}, {"balance", balance}});
}

void PartnerService::Impl::Track(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    const std::string appId = StringField(*body, "app_id");
    if (appId != store->AppId())
        return ReplyError(res, 200, errors::kUnknownApp, "This app is not known to Tavlo");
    store->AddTrack(appId, StringField(*body, "user_id"));
    Reply(res, 200, {{"status", "tracked"}});
}

void PartnerService::Impl::AdminSetPool(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    const auto tvl = body->find("tvl");
    if (tvl == body->end() || !tvl->is_number() || tvl->get<double>() < 0)
        return ReplyError(res, 400, errors::kBadRequest, "\"tvl\" is a number, 0 or more");
    store->SetPool(tvl->get<double>());
    Reply(res, 200, {{"tvl", store->Pool()}});
}

void PartnerService::Impl::AdminLink(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    const std::string device = StringField(*body, "device_id");
    const std::string account = StringField(*body, "account_id");
    if (device.empty() || device.size() > 256)
        return ReplyError(res, 400, errors::kBadRequest, "\"device_id\" names the device");
    if (!UsableAccountId(account))
        return ReplyError(res, 400, errors::kBadRequest, "\"account_id\" cannot be used");
    Reply(res, 200, {{"device_id", device}, {"account_id", store->LinkDevice(device, account)}});
}

// ---- PartnerService ----

PartnerService::PartnerService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PartnerService::~PartnerService() {
    Stop();
}

std::unique_ptr<PartnerService> PartnerService::Start(const PartnerServiceOptions& options,
                                                      std::string* error) {
    std::string why;
    auto fail = [&](std::string message) -> std::unique_ptr<PartnerService> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (options.key.empty() || options.secret.empty() || options.appId.empty())
        return fail("the partner key, secret and app id are needed");
    if (!platform::EnsureFolder(options.dataFolder, &why)) return fail(why);
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    const auto file = options.dataFolder / "partner.sqlite";
    const bool fresh = !std::filesystem::exists(file);
    impl->store = PartnerStore::Open(file, &why);
    if (!impl->store) return fail(why);
    impl->store->SetCredentials(options.key, options.secret, options.appId);
    if (fresh) impl->store->SetPool(options.startingPool);
    impl->server = std::make_unique<httplib::Server>();
    impl->Routes();
    impl->server->set_keep_alive_timeout(1);
    impl->server->set_tcp_nodelay(true);
    impl->server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    if (options.port == 0) {
        impl->port = impl->server->bind_to_any_port(options.host);
    } else if (impl->server->bind_to_port(options.host, options.port)) {
        impl->port = options.port;
    }
    if (impl->port <= 0)
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port));
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->server->listen_after_bind(); });
    while (!impl->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<PartnerService>(new PartnerService(std::move(impl)));
}

int PartnerService::Port() const {
    return impl_->port;
}

std::string PartnerService::BaseUrl() const {
    const std::string& host = impl_->options.host;
    return "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
           std::to_string(impl_->port);
}

void PartnerService::Stop() {
    if (!impl_ || !impl_->thread.joinable()) return;
    impl_->faults.Shutdown();
    impl_->server->stop();
    impl_->thread.join();
}

}  // namespace devservices
