/*
 * Serves a small HTTP backend: a JSON database addressed by path, sign-up, analytics collection,
 * push messages and the server's time. Start opens the store, seeds it, registers the routes and
 * starts the server; from then on each request runs one handler, which checks the caller, checks
 * the input and only then touches the store or the push hub. The handlers share that store and
 * hub, and sign-up ties them together, because the token it hands out is what database writes of
 * player data, analytics and push registration look for. Stop ends waiting polls before it stops
 * the server.
 */
#include "devservices/backend_emulator.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "devservices/backend_store.h"
#include "devservices/db_path.h"
#include "devservices/partner_store.h"
#include "devservices/push_hub.h"
#include "devservices/service_server.h"
#include "devservices/sqlite_statement.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/json.h"

namespace devservices {
namespace {

using platform::Json;
// Upper bound for one long poll, in milliseconds. A waiting poll keeps a server worker busy, so
// this also limits how long one request can hold it.
constexpr int kMaxPollMs = 10'000;

// Never throws on odd input: a missing key and a value of another type both give an empty string,
// so {"topic": 5} reads like no topic at all. Callers therefore test for empty instead of catching
// type errors.
std::string StringField(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Everything the running backend owns. The route handlers capture a pointer to this object, so it
// lives on the heap and keeps its address when its unique_ptr moves into the BackendEmulator.
struct BackendEmulator::Impl {
    BackendEmulatorOptions options;
    std::unique_ptr<BackendStore> store;
    PushHub push;
    // Declared last so that it is destroyed first: its handlers use the store and the push hub,
    // which must outlive it.
    std::unique_ptr<ServiceServer> server;

    bool Seed(std::string* error);
    void Routes();
    bool SignedIn(const httplib::Request& req);
    bool MayWrite(const DbPath& path, const httplib::Request& req, httplib::Response& res);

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

// Fills the store from the server tables file, one top-level key per table. It writes to error
// without a null check, so the caller must pass a real string.
bool BackendEmulator::Impl::Seed(std::string* error) {
    // With no file named there is nothing to load, and a store seeded by an earlier run keeps its
    // tables, with later admin changes, unless a reseed is asked for.
    if (options.serverTables.empty() || (store->IsSeeded() && !options.reseed)) return true;
    const auto text = platform::ReadFile(options.serverTables);
    if (!text) {
        *error = options.serverTables.string() + ": cannot be read";
        return false;
    }
    std::string why;
    const auto tables = platform::ParseJson(*text, platform::JsonLimits{}, &why);
    if (!tables || !tables->is_object()) {
        *error = options.serverTables.string() + ": not a JSON object" + (tables ? "" : ": " + why);
        return false;
    }
    for (const auto& [name, value] : tables->items()) {
        // An empty result means the key is acceptable; Put runs only then and reports its own
        // reason through the same string.
        std::string why = CheckDbKey(name);
        if (!why.empty() || !store->Put({name}, value, &why)) {
            *error = options.serverTables.string() + ": table \"" + name + "\": " + why;
            return false;
        }
    }
    // Marked only after the last table is stored. If a table fails halfway, the store stays
    // unmarked and the next start loads the whole file again.
    store->MarkSeeded();
    return true;
}

void BackendEmulator::Impl::Routes() {
    // The server must already exist here, and Start calls this before the server starts, so no
    // request can arrive ahead of its route.
    auto& s = *server;
    s.Get("/GetTime", [this](const auto& req, auto& res) { GetTime(req, res); });
    s.Get(R"(/db/(.*)\.json)", [this](const auto& req, auto& res) { DbGet(req, res); });
    s.Put(R"(/db/(.*)\.json)", [this](const auto& req, auto& res) { DbPut(req, res); });
    s.Post("/v1/accounts:signUp", [this](const auto& req, auto& res) { SignUp(req, res); });
    s.Post("/mp/collect", [this](const auto& req, auto& res) { Collect(req, res); });
    s.Post("/push/register", [this](const auto& req, auto& res) { PushRegister(req, res); });
    s.Post("/push/subscribe", [this](const auto& req, auto& res) { PushSubscribe(req, res); });
    s.Get("/push/poll", [this](const auto& req, auto& res) { PushPoll(req, res); });
    s.AdminGet("/admin/analytics",
               [this](const auto&, auto& res) { Reply(res, 200, store->ListEvents()); });
    // AdminPush makes no token check of its own, so it has to stay registered through AdminPost.
    s.AdminPost("/admin/push", [this](const auto& req, auto& res) { AdminPush(req, res); });
}

// A request of a signed-in user: "Authorization: Bearer <idToken>" with a token from a
// sign-up (or the admin token, for tools).
bool BackendEmulator::Impl::SignedIn(const httplib::Request& req) {
    if (server->IsAdmin(req)) return true;
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // A header with the prefix and nothing after it is refused here, before any hashing or lookup.
    if (!header.starts_with(kBearer) || header.size() == kBearer.size()) return false;
    // The store knows sessions by hash, so the token is hashed exactly as SignUp does it. Changing
    // the HashSecret arguments in one place only would make every session unknown.
    return store->IsSession(HashSecret({}, header.substr(kBearer.size())));
}

// Who may change what: player records and inventories any signed-in user (the backend user
// is not a key of any record, so a second phone or a reinstall still writes its account's
// record); everything else, the server tables, only the admin. Reads are open.
bool BackendEmulator::Impl::MayWrite(const DbPath& path, const httplib::Request& req,
                                     httplib::Response& res) {
    // The path needs a key below the table: players/abc counts as player data, while players
    // alone, which would replace all the records at once, falls to the admin rule.
    const bool playerData =
        path.size() >= 2 && (path[0] == "players" || path[0] == "playerInventory");
    if (playerData ? SignedIn(req) : server->IsAdmin(req)) return true;
    ReplyError(res, 401,
               playerData ? "writing player data needs a signed-in user's token"
                          : "the server tables change only with the admin token");
    return false;
}

void BackendEmulator::Impl::GetTime(const httplib::Request&, httplib::Response& res) {
    // Cut to whole seconds, so 1700000000.9 is sent as the text for 1700000000.
    const double now = std::floor(platform::DateTime::NowUtc().ToUnixSeconds());
    res.set_content(platform::DateTime::FromUnixSeconds(now).ToText(), "text/plain");
}

void BackendEmulator::Impl::DbGet(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    // The capture is what stands between /db/ and the final .json: /db/players/abc.json gives
    // players/abc.
    auto path = ParseDbPath(req.matches[1].str(), &why);
    if (!path) return ReplyError(res, 400, "invalid path: " + why);
    Reply(res, 200, store->Get(*path));
}

void BackendEmulator::Impl::DbPut(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    auto path = ParseDbPath(req.matches[1].str(), &why);
    if (!path) return ReplyError(res, 400, "invalid path: " + why);
    // Permission is settled before the body is parsed. MayWrite has already filled in the 401 when
    // it returns false, so nothing more is written to the response here.
    if (!MayWrite(*path, req, res)) return;
    auto value = server->JsonBody(req, res);
    if (!value) return;
    if (!store->Put(*path, *value, &why)) return ReplyError(res, 400, "invalid data: " + why);
    Reply(res, 200, *value);
}

void BackendEmulator::Impl::SignUp(const httplib::Request&, httplib::Response& res) {
    const std::string uid = RandomToken(28);
    const std::string idToken = RandomToken(64);
    // Only the hash of the token goes to the store; the token itself leaves in the reply below and
    // cannot be read back later.
    store->AddUser(uid, HashSecret({}, idToken));
    Reply(res, 200,
          {{"localId", uid},
           {"idToken", idToken},
           {"refreshToken", RandomToken(64)},
           {"expiresIn", "3600"}});
}

void BackendEmulator::Impl::Collect(const httplib::Request& req, httplib::Response& res) {
    if (!SignedIn(req)) return ReplyError(res, 401, "analytics need a signed-in user's token");
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    auto events = body->find("events");
    if (events == body->end() || !events->is_array())
        return ReplyError(res, 400, "\"events\" is a list");
    // The whole batch is checked before the first event is stored, so one nameless event rejects
    // the request without leaving the earlier ones behind.
    for (const auto& e : *events) {
        if (!e.is_object() || StringField(e, "name").empty())
            return ReplyError(res, 400, "an event has no name");
    }
    for (const auto& e : *events) {
        const auto params = e.find("params");
        // Missing params, or params that are not an object, are stored as an empty object instead
        // of failing the event.
        store->AddEvent(StringField(*body, "client_id"), StringField(e, "name"),
                        params != e.end() && params->is_object() ? *params : Json::object());
    }
    res.status = 204;
}

void BackendEmulator::Impl::PushRegister(const httplib::Request& req, httplib::Response& res) {
    if (!SignedIn(req)) return ReplyError(res, 401, "push needs a signed-in user's token");
    Reply(res, 200, {{"token", push.Register()}});
}

void BackendEmulator::Impl::PushSubscribe(const httplib::Request& req, httplib::Response& res) {
    if (!SignedIn(req)) return ReplyError(res, 401, "push needs a signed-in user's token");
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    const std::string topic = StringField(*body, "topic");
    if (topic.empty()) return ReplyError(res, 400, "\"topic\" is missing");
    // A missing token arrives here as an empty string and gets the same 404 as any other token the
    // hub turns down.
    if (!push.Subscribe(StringField(*body, "token"), topic))
        return ReplyError(res, 404, "unknown token");
    Reply(res, 200, Json::object());
}

void BackendEmulator::Impl::PushPoll(const httplib::Request& req, httplib::Response& res) {
    int64_t after = 0;
    int waitMs = 0;
    // stoll and stod throw both on text that is no number and on values out of range; either
    // becomes a 400. Absent parameters keep their zeros, which means from the start and without
    // waiting.
    try {
        if (req.has_param("after")) after = std::stoll(req.get_param_value("after"));
        if (req.has_param("wait"))
            waitMs = static_cast<int>(std::stod(req.get_param_value("wait")) * 1000);
    } catch (const std::exception&) {
        return ReplyError(res, 400, "\"after\" and \"wait\" are numbers");
    }
    // The wait parameter is in seconds and may be a fraction: 2.5 becomes 2500 ms, 30 is cut to
    // 10000 ms and -1 is raised to 0.
    auto messages = push.Poll(req.get_param_value("token"), after,
                              std::chrono::milliseconds(std::clamp(waitMs, 0, kMaxPollMs)));
    if (!messages) return ReplyError(res, 404, "unknown token");
    Json list = Json::array();
    for (const auto& m : *messages)
        list.push_back({{"seq", m.seq}, {"from", m.from}, {"data", m.data}});
    Reply(res, 200, {{"messages", list}});
}

void BackendEmulator::Impl::AdminPush(const httplib::Request& req, httplib::Response& res) {
    auto body = server->ObjectBody(req, res);
    if (!body) return;
    Json data = body->value("data", Json::object());
    if (!data.is_object()) return ReplyError(res, 400, "\"data\" is an object of strings");
    for (const auto& [key, value] : data.items()) {
        if (!value.is_string()) return ReplyError(res, 400, "\"data\" is an object of strings");
    }
    const std::string topic = StringField(*body, "topic");
    const std::string token = StringField(*body, "token");
    // True when both are given or both are missing, so exactly one target gets past this line.
    if (topic.empty() == token.empty())
        return ReplyError(res, 400, "name either a \"topic\" or a \"token\"");
    // The default applies only when the key is absent; a value that is not a string gives an empty
    // sender. Only the send to a single token uses it.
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
    // Callers may pass a null error when they only need to know that the start failed, which the
    // null return tells them.
    auto fail = [&](std::string message) -> std::unique_ptr<BackendEmulator> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (!platform::EnsureFolder(options.dataFolder, &why)) return fail(why);
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->store =
        BackendStore::Open(options.dataFolder / "backend.sqlite", &why, options.maxDatabasePages);
    if (!impl->store) return fail(why);
    // Seed reports bad files by returning false, but the store can also throw while tables are
    // written; both end as a failed start with a message.
    try {
        if (!impl->Seed(&why)) return fail(why);
    } catch (const StoreError& e) {
        return fail(e.what());
    }
    ServiceServerOptions serverOptions;
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    serverOptions.tlsCertificate = options.tlsCertificate;
    serverOptions.tlsKey = options.tlsKey;
    serverOptions.accessToken = options.accessToken;
    serverOptions.adminToken = options.adminToken;
    serverOptions.workers = options.workers;
    impl->server = std::make_unique<ServiceServer>(std::move(serverOptions));
    impl->Routes();
    if (!impl->server->Start(&why)) return fail(why);
    return std::unique_ptr<BackendEmulator>(new BackendEmulator(std::move(impl)));
}

// An instance exists only after Start has succeeded, so the server is present here and in the
// accessors below.
int BackendEmulator::Port() const {
    return impl_->server->Port();
}

std::string BackendEmulator::BaseUrl() const {
    return impl_->server->BaseUrl();
}

const std::string& BackendEmulator::AdminToken() const {
    return impl_->server->AdminToken();
}

// The destructor calls this too, so after an explicit Stop both shutdown calls run a second time
// and must tolerate that.
void BackendEmulator::Stop() {
    if (!impl_) return;
    impl_->push.Shutdown();  // long polls end first, so the workers can be joined
    impl_->server->Stop();
}

}  // namespace devservices
