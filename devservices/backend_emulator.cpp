// The backend emulator's routes, over cpp-httplib.
#include "devservices/backend_emulator.h"

#include <httplib.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "devservices/backend_store.h"
#include "devservices/db_path.h"
#include "devservices/fault_switches.h"
#include "devservices/push_hub.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/json.h"

namespace devservices {
namespace {

using platform::Json;
constexpr const char* kJson = "application/json";
constexpr int kMaxPollMs = 10'000;
constexpr size_t kWorkers = 32;

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), kJson);
}

void ReplyError(httplib::Response& res, int status, const std::string& message) {
    Reply(res, status, {{"error", message}});
}

// A JSON object body, or nothing after answering 400.
std::optional<Json> ObjectBody(const httplib::Request& req, httplib::Response& res) {
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        ReplyError(res, 400, "the body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

std::string StringField(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

struct BackendEmulator::Impl {
    BackendEmulatorOptions options;
    std::unique_ptr<BackendStore> store;
    PushHub push;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    FaultSwitches faults;

    bool Seed(std::string* error);
    void Routes();
    httplib::Server::Handler Guarded(httplib::Server::Handler handler);

    void GetTime(const httplib::Request&, httplib::Response& res);
    void DbGet(const httplib::Request& req, httplib::Response& res);
    void DbPut(const httplib::Request& req, httplib::Response& res);
    void SignUp(const httplib::Request& req, httplib::Response& res);
    void Collect(const httplib::Request& req, httplib::Response& res);
    void PushRegister(const httplib::Request& req, httplib::Response& res);
    void PushSubscribe(const httplib::Request& req, httplib::Response& res);
    void PushPoll(const httplib::Request& req, httplib::Response& res);
    void AdminPush(const httplib::Request& req, httplib::Response& res);
};

bool BackendEmulator::Impl::Seed(std::string* error) {
    if (options.serverTables.empty() || (store->IsSeeded() && !options.reseed)) return true;
    const auto text = platform::ReadFile(options.serverTables);
    const Json tables = text ? Json::parse(*text, nullptr, false) : Json();
    if (!text || tables.is_discarded() || !tables.is_object()) {
        *error =
            options.serverTables.string() + (text ? ": not a JSON object" : ": cannot be read");
        return false;
    }
    for (const auto& [name, value] : tables.items()) {
        std::string why = CheckDbKey(name);
        if (!why.empty() || !store->Put({name}, value, &why)) {
            *error = options.serverTables.string() + ": table \"" + name + "\": " + why;
            return false;
        }
    }
    store->MarkSeeded();
    return true;
}

httplib::Server::Handler BackendEmulator::Impl::Guarded(httplib::Server::Handler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            if (!faults.Apply(req, res)) handler(req, res);
        };
}

void BackendEmulator::Impl::Routes() {
    server->Get("/GetTime", Guarded([this](const auto& req, auto& res) { GetTime(req, res); }));
    server->Get(R"(/db/(.*)\.json)",
                Guarded([this](const auto& req, auto& res) { DbGet(req, res); }));
    server->Put(R"(/db/(.*)\.json)",
                Guarded([this](const auto& req, auto& res) { DbPut(req, res); }));
    server->Post("/v1/accounts:signUp",
                 Guarded([this](const auto& req, auto& res) { SignUp(req, res); }));
    server->Post("/mp/collect", Guarded([this](const auto& req, auto& res) { Collect(req, res); }));
    server->Post("/push/register",
                 Guarded([this](const auto& req, auto& res) { PushRegister(req, res); }));
    server->Post("/push/subscribe",
                 Guarded([this](const auto& req, auto& res) { PushSubscribe(req, res); }));
    server->Get("/push/poll", Guarded([this](const auto& req, auto& res) { PushPoll(req, res); }));

    server->Get("/admin/analytics",
                [this](const auto&, auto& res) { Reply(res, 200, store->ListEvents()); });
    server->Post("/admin/push", [this](const auto& req, auto& res) { AdminPush(req, res); });
    faults.Register(*server, "/admin/faults");
    server->set_exception_handler(
        [](const auto&, auto& res, std::exception_ptr) { ReplyError(res, 500, "internal error"); });
}

void BackendEmulator::Impl::GetTime(const httplib::Request&, httplib::Response& res) {
    const double now = std::floor(platform::DateTime::NowUtc().ToUnixSeconds());
    res.set_content(platform::DateTime::FromUnixSeconds(now).ToText(), "text/plain");
}

void BackendEmulator::Impl::DbGet(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    auto path = ParseDbPath(req.matches[1].str(), &why);
    if (!path) return ReplyError(res, 400, "invalid path: " + why);
    Reply(res, 200, store->Get(*path));
}

void BackendEmulator::Impl::DbPut(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    auto path = ParseDbPath(req.matches[1].str(), &why);
    if (!path) return ReplyError(res, 400, "invalid path: " + why);
    Json value = Json::parse(req.body, nullptr, false);
    if (value.is_discarded()) return ReplyError(res, 400, "the body is not JSON");
    if (!store->Put(*path, value, &why)) return ReplyError(res, 400, "invalid data: " + why);
    Reply(res, 200, value);
}

void BackendEmulator::Impl::SignUp(const httplib::Request&, httplib::Response& res) {
    const std::string uid = RandomToken(28);
    store->AddUser(uid);
    Reply(res, 200,
          {{"kind", "identitytoolkit#SignupNewUserResponse"},
           {"localId", uid},
           {"idToken", RandomToken(64)},
           {"refreshToken", RandomToken(64)},
           {"expiresIn", "3600"}});
}

void BackendEmulator::Impl::Collect(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    auto events = body->find("events");
    if (events == body->end() || !events->is_array())
        return ReplyError(res, 400, "\"events\" is a list");
    for (const auto& e : *events) {
        if (!e.is_object() || StringField(e, "name").empty())
            return ReplyError(res, 400, "an event has no name");
    }
    for (const auto& e : *events) {
        const auto params = e.find("params");
        store->AddEvent(StringField(*body, "client_id"), StringField(e, "name"),
                        params != e.end() && params->is_object() ? *params : Json::object());
    }
    res.status = 204;
}

void BackendEmulator::Impl::PushRegister(const httplib::Request&, httplib::Response& res) {
    Reply(res, 200, {{"token", push.Register()}});
}

void BackendEmulator::Impl::PushSubscribe(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    const std::string topic = StringField(*body, "topic");
    if (topic.empty()) return ReplyError(res, 400, "\"topic\" is missing");
    if (!push.Subscribe(StringField(*body, "token"), topic))
        return ReplyError(res, 404, "unknown token");
    Reply(res, 200, Json::object());
}

void BackendEmulator::Impl::PushPoll(const httplib::Request& req, httplib::Response& res) {
    int64_t after = 0;
    int waitMs = 0;
    try {
        if (req.has_param("after")) after = std::stoll(req.get_param_value("after"));
        if (req.has_param("wait"))
            waitMs = static_cast<int>(std::stod(req.get_param_value("wait")) * 1000);
    } catch (const std::exception&) {
        return ReplyError(res, 400, "\"after\" and \"wait\" are numbers");
    }
    auto messages = push.Poll(req.get_param_value("token"), after,
                              std::chrono::milliseconds(std::clamp(waitMs, 0, kMaxPollMs)));
    if (!messages) return ReplyError(res, 404, "unknown token");
    Json list = Json::array();
    for (const auto& m : *messages)
        list.push_back({{"seq", m.seq}, {"from", m.from}, {"data", m.data}});
    Reply(res, 200, {{"messages", list}});
}

void BackendEmulator::Impl::AdminPush(const httplib::Request& req, httplib::Response& res) {
    auto body = ObjectBody(req, res);
    if (!body) return;
    Json data = body->value("data", Json::object());
    if (!data.is_object()) return ReplyError(res, 400, "\"data\" is an object of strings");
    for (const auto& [key, value] : data.items()) {
        if (!value.is_string()) return ReplyError(res, 400, "\"data\" is an object of strings");
    }
    const std::string topic = StringField(*body, "topic");
    const std::string token = StringField(*body, "token");
    if (topic.empty() == token.empty())
        return ReplyError(res, 400, "name either a \"topic\" or a \"token\"");
    const std::string from =
        body->contains("from") ? StringField(*body, "from") : "galerun-services";
    const size_t delivered =
        topic.empty() ? push.SendToToken(token, from, data) : push.SendToTopic(topic, data);
    Reply(res, 200, {{"delivered", delivered}});
}

// ---- BackendEmulator ----

BackendEmulator::BackendEmulator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

BackendEmulator::~BackendEmulator() {
    Stop();
}

std::unique_ptr<BackendEmulator> BackendEmulator::Start(const BackendEmulatorOptions& options,
                                                        std::string* error) {
    std::string why;
    auto fail = [&](std::string message) -> std::unique_ptr<BackendEmulator> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (!platform::EnsureFolder(options.dataFolder, &why)) return fail(why);
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->store = BackendStore::Open(options.dataFolder / "backend.sqlite", &why);
    if (!impl->store) return fail(why);
    if (!impl->Seed(&why)) return fail(why);
    const bool tls = !options.tlsCertificate.empty() && !options.tlsKey.empty();
    if (tls) {
        auto secure = std::make_unique<httplib::SSLServer>(options.tlsCertificate.c_str(),
                                                           options.tlsKey.c_str());
        if (!secure->is_valid()) return fail("the TLS certificate or key cannot be used");
        impl->server = std::move(secure);
    } else {
        impl->server = std::make_unique<httplib::Server>();
    }
    impl->Routes();
    // Short keep-alive, so stopping does not wait for idle connections; a connection holds
    // a worker, and long polls hold theirs for seconds.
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
    // stop() only takes effect on a running server.
    while (!impl->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<BackendEmulator>(new BackendEmulator(std::move(impl)));
}

int BackendEmulator::Port() const {
    return impl_->port;
}

std::string BackendEmulator::BaseUrl() const {
    const std::string& host = impl_->options.host;
    const bool tls = !impl_->options.tlsCertificate.empty();
    return (tls ? "https://" : "http://") +
           (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
           std::to_string(impl_->port);
}

void BackendEmulator::Stop() {
    if (!impl_ || !impl_->thread.joinable()) return;
    impl_->faults.Shutdown();
    impl_->push.Shutdown();
    impl_->server->stop();
    impl_->thread.join();
}

}  // namespace devservices
