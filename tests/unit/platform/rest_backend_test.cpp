/*
 * Runs the REST backend against an emulator, and once against a hand-made slow database, through
 * database reads and writes, anonymous sign-in, analytics and push messages. Requests answer
 * through callbacks on the backend's worker thread, and a Completion carries each awaited answer
 * over to the test's thread under a lock. Writes need a signed-in user, so the fixture signs in
 * first unless told not to; the session is kept in a data folder that the backends made by one
 * fixture share. Failures come from faults set on the emulator for a path prefix. Where no
 * callback tells that something has happened, the tests ask the emulator's own records again and
 * again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "platform/backend.h"
#include "tests/support/running_emulator.h"

namespace {

using platform::DatabaseResult;
using platform::DependencyStatus;
using platform::RestBackend;
using platform::SignInResult;
using testing_support::RunningEmulator;
using testing_support::TempFolder;

// Waits (briefly) for a completion that arrives on the backend's worker thread.
template <class T>
class Completion {
public:
    // The returned function keeps `this`, so the Completion must stay alive and in place until the
    // backend has called it.
    std::function<void(const T&)> Callback() {
        return [this](const T& value) {
            std::lock_guard lock(mutex_);
            ++calls_;
            value_ = value;
            thread_ = std::this_thread::get_id();
            // Notified with the lock still held: the waiting thread cannot return from Wait, and
            // perhaps destroy this object, before the call is done.
            done_.notify_all();
        };
    }
    // Blocks until a completion has come, or fails the test after 10 s and returns the value as it
    // stands. The condition is the call count, so a completion that came before the wait is not
    // missed and a spurious wake-up is not taken for one. A second Wait returns at once with the
    // latest value.
    T Wait() {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(done_.wait_for(lock, std::chrono::seconds(10), [this] { return calls_ > 0; }))
            << "no completion";
        EXPECT_NE(thread_, std::this_thread::get_id()) << "completions run on the worker thread";
        return value_;
    }
    int Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    // Serves both as the sign that a value is there and as the count that shows a duplicate call.
    int calls_ = 0;
    T value_{};
    std::thread::id thread_;
};

// The backends are locals of the tests, so they are gone before the emulator and the data folder
// they work with.
class RestBackendTest : public ::testing::Test {
protected:
    /// A backend for the emulator, signed in (writes need a signed-in user) unless told not.
    std::unique_ptr<RestBackend> MakeBackend(std::string serviceUrl = {}, bool signIn = true) {
        platform::RestBackendSettings settings;
        settings.serviceUrl = serviceUrl.empty() ? emulator.Get().BaseUrl() : serviceUrl;
        // A later backend of the same test finds here the session an earlier one saved.
        settings.dataFolder = data.Path();
        settings.requestTimeoutSeconds = 2;
        settings.pushWaitSeconds = 1;
        settings.pushRetrySeconds = 0.1;
        auto backend = std::make_unique<RestBackend>(settings);
        // The database address is a setting apart: it stays the emulator's even when another
        // service address is given.
        backend->SetDatabaseUrl(emulator.Get().DatabaseUrl());
        // A service address given by the caller skips the sign-in, as it may lead nowhere. So does
        // a user remembered from an earlier backend.
        if (signIn && serviceUrl.empty() && !backend->CurrentUserId()) {
            Completion<SignInResult> done;
            backend->SignInAnonymously(done.Callback());
            EXPECT_EQ(done.Wait().status, SignInResult::Status::Success);
        }
        return backend;
    }
    // Blocks until the read has completed, whether it worked or not. The 2 s request time-out is
    // well under the 10 s of Wait, so a server that does not answer shows as a failed result and
    // not as a missing completion.
    DatabaseResult Read(RestBackend& backend, platform::DatabaseReference at) {
        Completion<DatabaseResult> read;
        backend.GetValue(at, read.Callback());
        return read.Wait();
    }

    RunningEmulator emulator;
    TempFolder data;
    // The top of the database; the tests build their paths from it with Child.
    platform::DatabaseReference root;
};

TEST_F(RestBackendTest, DependencyCheckNeedsAUsableServiceAddress) {
    const std::pair<std::string, DependencyStatus> cases[] = {
        {emulator.Get().BaseUrl(), DependencyStatus::Available},
        {"http://backend.example.com", DependencyStatus::UnavailableInvalid},
        {"nonsense", DependencyStatus::UnavailableInvalid},
    };
    for (const auto& [url, expected] : cases) {
        // Declared before the backend, so it is still there for as long as the backend can call
        // it.
        Completion<DependencyStatus> check;
        auto backend = MakeBackend(url);
        backend->CheckAndFixDependencies(check.Callback());
        EXPECT_EQ(check.Wait(), expected) << url;
    }
}

TEST_F(RestBackendTest, ReadsTheSeededTablesAndWritesRawJson) {
    auto backend = MakeBackend();
    // Results hold JSON text, so the number is compared as "1".
    EXPECT_EQ(Read(*backend, root.Child("appVersion").Child("minVal")).json, "1");

    Completion<DatabaseResult> write;
    // The space in the key cannot stand in a URL as it is; reading the parent back shows that the
    // key was stored with it unchanged.
    backend->SetRawJsonValue(root.Child("players").Child("acc 1"), R"({"coins":12})",
                             write.Callback());
    EXPECT_TRUE(write.Wait().ok);
    EXPECT_EQ(Read(*backend, root.Child("players")).json, R"({"acc 1":{"coins":12}})");
    // A path that holds nothing reads as the JSON text null.
    EXPECT_EQ(Read(*backend, root.Child("players").Child("nobody")).json, "null");
}

// Over a database whose writes take a while to land, requests for one path still land in
// the order made: a read sees the writes made before it, and the last write wins.
TEST_F(RestBackendTest, RequestsForOnePathLandInTheOrderMade) {
    httplib::Server database;
    std::mutex mutex;
    std::string stored = "null";
    std::vector<std::string> landed;
    database.Put(R"(/db/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        // The delay comes before the lock, so requests sent side by side would overtake each
        // other. A read sent during the first write would be handled at once, answer "null" and
        // put "GET" at the front of the list.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::lock_guard lock(mutex);
        stored = req.body;
        landed.push_back("PUT " + req.body);
        // The value is sent back because a write counts only when the answer holds what was
        // written.
        res.set_content(req.body, "application/json");
    });
    database.Get(R"(/db/.*)", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        landed.push_back("GET");
        res.set_content(stored, "application/json");
    });
    // Binding apart from listening makes the port known here, before the serving thread starts.
    const int port = database.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { database.listen_after_bind(); });

    // Signs in at the emulator; only the database requests then go to the slow server.
    auto backend = MakeBackend();
    backend->SetDatabaseUrl("http://127.0.0.1:" + std::to_string(port) + "/db");
    const auto at = root.Child("players").Child("acc");
    Completion<DatabaseResult> first, second, read;
    // The three calls follow each other without a wait, so the order in which they land is the
    // backend's doing and not the test's.
    backend->SetRawJsonValue(at, "1", first.Callback());
    backend->SetRawJsonValue(at, "2", second.Callback());
    backend->GetValue(at, read.Callback());
    EXPECT_EQ(read.Wait().json, "2");
    EXPECT_TRUE(first.Wait().ok);
    EXPECT_TRUE(second.Wait().ok);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(landed, (std::vector<std::string>{"PUT 1", "PUT 2", "GET"}));
    }
    backend.reset();  // its kept-alive connections would hold the server's stop
    database.stop();
    serving.join();
}

TEST_F(RestBackendTest, FailedReadsCompleteWithAReason) {
    auto backend = MakeBackend();
    // The prefix covers the paths below it too, so the read of minVal gets this answer.
    emulator.SetFault(
        {{"prefix", "/db/appVersion"}, {"status", 503}, {"body", R"({"error":"maintenance"})"}});
    DatabaseResult r = Read(*backend, root.Child("appVersion").Child("minVal"));
    EXPECT_FALSE(r.ok);
    // The reason joins the status with the "error" text found in the answer's body.
    EXPECT_EQ(r.error, "HTTP status 503: maintenance");

    // A 200 answer that is not JSON (a captive portal's page) is a failed read, not data.
    emulator.SetFault({{"prefix", "/db/appVersion"}, {"status", 200}, {"body", "<html>hi</html>"}});
    r = Read(*backend, root.Child("appVersion").Child("minVal"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());

    Completion<DatabaseResult> write;
    // The fault covers only appVersion, so this write gets the emulator's own answer.
    backend->SetRawJsonValue(root.Child("players").Child("a"), "not json", write.Callback());
    EXPECT_THAT(write.Wait().error, testing::StartsWith("HTTP status 400: the body is not JSON"));

    r = Read(*backend, root.Child("a.b"));
    // The reason names the key and no HTTP status: a dot is not allowed in a database key.
    EXPECT_EQ(r.error, "\"a.b\" cannot be a database key");

    emulator.Get().Stop();  // a dead backend fails the read instead of leaving it waiting
    r = Read(*backend, root.Child("tvlValues"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

// The database answers a write with the value it now holds; any other 200 has not confirmed
// it, and a caller that then drops its own copy would lose the data.
TEST_F(RestBackendTest, AWriteCountsOnlyWhenTheAnswerHoldsTheWrittenValue) {
    auto backend = MakeBackend();
    // The answer is compared as a value, not as text: 12.0 equals 12 and the order of keys does
    // not count. The text "12" is not the number 12, and an answer without "gems" is not the value
    // written.
    const struct {
        const char* answer;
        bool ok;
    } cases[] = {
        {R"({"gems":3,"coins":12.0})", true},  // the same value, keys in another order
        {R"({"coins":"12","gems":3})", false}, {R"({"coins":12})", false},
        {R"({"id":7,"tvl":"x"})", false},      {"null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        emulator.SetFault({{"prefix", "/db/players"}, {"status", 200}, {"body", c.answer}});
        Completion<DatabaseResult> write;
        backend->SetRawJsonValue(root.Child("players").Child("a"), R"({"coins":12,"gems":3})",
                                 write.Callback());
        const DatabaseResult r = write.Wait();
        EXPECT_EQ(r.ok, c.ok);
        // The status was 200 in each case, so the reason speaks of the answer and not of a status.
        EXPECT_EQ(r.error, c.ok ? "" : "the answer does not confirm the write");
    }
}

TEST_F(RestBackendTest, AnonymousUserIsRememberedAcrossRuns) {
    std::string uid;
    {
        // The scope ends the first backend, so the next one can know the user only from the data
        // folder.
        auto backend = MakeBackend({}, /*signIn=*/false);
        EXPECT_FALSE(backend->CurrentUserId());
        Completion<SignInResult> signIn;
        backend->SignInAnonymously(signIn.Callback());
        const SignInResult r = signIn.Wait();
        ASSERT_EQ(r.status, SignInResult::Status::Success) << r.error;
        uid = r.userId;
        EXPECT_EQ(backend->CurrentUserId(), uid);
    }
    auto again = MakeBackend({}, /*signIn=*/false);
    // The user is known straight after construction, without a sign-in call.
    EXPECT_EQ(again->CurrentUserId(), uid);
    // The remembered session still writes, and its file is the owner's only.
    Completion<DatabaseResult> write;
    // Writes need a signed-in user, so this shows that more than the bare id was kept.
    again->SetRawJsonValue(root.Child("players").Child("acc"), "1", write.Callback());
    EXPECT_TRUE(write.Wait().ok);
    EXPECT_EQ(std::filesystem::status(data.Path() / "backendUser.json").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A file of an earlier version, holding the id without its session, signs in anew.
    ASSERT_TRUE(platform::AtomicWriteFile(data.Path() / "backendUser.json",
                                          platform::Json{{"userId", uid}}.dump()));
    EXPECT_FALSE(MakeBackend({}, /*signIn=*/false)->CurrentUserId());
}

TEST_F(RestBackendTest, AnalyticsAreSentOnlyWhileCollectionIsOn) {
    auto backend = MakeBackend();
    // Collection is off until it is switched on. This event must be neither sent nor held back for
    // later, which the count of exactly one event below confirms.
    backend->LogEvent("dropped");
    backend->SetAnalyticsCollectionEnabled(true);
    backend->LogEvent("spinPurchase", {{"cost", "30"}});
    platform::Json events;
    // No callback tells when an event has gone out, so the emulator's list is read up to 500
    // times, 10 ms apart, until it holds something.
    for (int i = 0; i < 500 && events.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        events = emulator.Json("/admin/analytics");
    }
    ASSERT_EQ(events.size(), 1u) << events.dump();
    EXPECT_EQ(events[0]["name"], "spinPurchase");
    EXPECT_EQ(events[0]["params"], (platform::Json{{"cost", "30"}}));
}

TEST_F(RestBackendTest, PushMessagesReachTheDeviceThroughItsTopic) {
    auto backend = MakeBackend();
    Completion<std::string> token;
    Completion<platform::PushMessage> message;
    // Made beforehand because the push handlers take an extra first argument, which the lambdas
    // drop before passing the rest on.
    auto onToken = token.Callback();
    auto onMessage = message.Callback();
    backend->SetPushHandlers(
        [&](const std::string&, const std::string& t) { onToken(t); },
        [&](const std::string&, const platform::PushMessage& m) { onMessage(m); });
    backend->SubscribeTopic("system");
    EXPECT_FALSE(token.Wait().empty());

    // The subscription is not awaited: send until it has landed.
    platform::Json sent = platform::Json::object();
    // A push sent before the subscription has landed reaches no device and reports 0 delivered, so
    // sending it again makes no duplicate. The loop stops at the first one delivered, which is why
    // exactly one message is expected below.
    for (int i = 0; i < 200 && sent.value("delivered", 0) == 0; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sent = platform::Json::parse(
            emulator
                .Call(platform::HttpMethod::Post, "/admin/push",
                      R"({"topic":"system","data":{"wheelReturn":"1","other":"x"}})")
                .body);
    }
    const platform::PushMessage m = message.Wait();
    // The sender is the topic's name behind "/topics/", not the bare "system" used to subscribe.
    EXPECT_EQ(m.from, "/topics/system");
    EXPECT_EQ(m.data, (platform::PushData{{"wheelReturn", "1"}, {"other", "x"}}));
    EXPECT_EQ(message.Calls(), 1);
}

// A poll answer from a broken or hostile server: each message that does not decode is
// logged and skipped, the rest arrive, and the process lives on.
TEST_F(RestBackendTest, PushMessagesThatDoNotDecodeAreSkipped) {
    // The sink and the fault are both in place before the backend exists, so its first poll
    // already gets the bad batch and what it logs is caught.
    auto log = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink scoped(log);
    emulator.SetFault({{"prefix", "/push/poll"},
                       {"status", 200},
                       {"body", R"({"messages":[{"seq":1,"from":5},{"seq":2,"from":null},
                                  {"seq":3,"from":{"a":1}},{"seq":4,"data":[1]},{"seq":"5"},
                                  {"seq":6,"from":"ok","data":{"k":"v","n":7}}]})"}});
    auto backend = MakeBackend();
    Completion<platform::PushMessage> message;
    auto onMessage = message.Callback();
    backend->SetPushHandlers(
        nullptr, [&](const std::string&, const platform::PushMessage& m) { onMessage(m); });
    // The fault stays set, so later polls can bring the same batch again; the number of calls is
    // therefore not checked.
    const platform::PushMessage m = message.Wait();
    EXPECT_EQ(m.from, "ok");
    // A number inside "data" does not spoil the message: 7 arrives as the text "7".
    EXPECT_EQ(m.data, (platform::PushData{{"k", "v"}, {"n", "7"}}));
    // Ends the backend before the log is read, and before the handler it calls goes out of scope.
    backend.reset();
    // The first three have a "from" that is a number, null and an object; the fourth has an array
    // as "data".
    for (int seq : {1, 2, 3, 4}) {
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                                  fmt::format("Backend: skipped push message {}: \"from\" is "
                                              "text and \"data\" an object",
                                              seq)))
            << seq;
    }
    // The message with "seq":"5" counts as having no number, since the 5 is text.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                              "Backend: skipped a push message without a sequence number"));
}

// A push server that has forgotten the device answers its poll 404: the game registers a
// new device and polls with that, rather than asking with the dead token for the rest of
// the run.
TEST_F(RestBackendTest, AForgottenPushDeviceRegistersAgain) {
    RunningEmulator server;
    // The 404 is given once, so the poll after it gets the emulator's own answer.
    server.SetFault({{"prefix", "/push/poll"}, {"status", 404}, {"times", 1}});
    platform::RestBackendSettings settings;
    settings.serviceUrl = server.Get().BaseUrl();
    settings.pushWaitSeconds = 1;
    settings.pushRetrySeconds = 0.02;
    auto backend = std::make_unique<RestBackend>(settings);
    Completion<SignInResult> signIn;
    backend->SignInAnonymously(signIn.Callback());
    ASSERT_EQ(signIn.Wait().status, SignInResult::Status::Success);
    std::vector<std::string> tokens;
    std::mutex mutex;
    backend->SetPushHandlers(
        [&](const std::string&, const std::string& token) {
            // The handler runs on the backend's thread, while the test reads the list from its
            // own.
            std::lock_guard lock(mutex);
            tokens.push_back(token);
        },
        [](const std::string&, const platform::PushMessage&) {});
    platform::Json counts = platform::Json::object();
    // The second poll is the sign to wait for: it comes after the new registration, so both
    // registrations are counted by then.
    for (int i = 0; i < 500 && counts.value("/push/poll", 0) < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        counts = server.Json("/admin/requests");
    }
    // The token handler writes to locals declared after the backend, so the backend must end
    // before they do.
    backend.reset();
    EXPECT_GE(counts.value("/push/poll", 0), 2);
    // One registration at the start and one after the 404; more would mean that the device is
    // registered again without need.
    EXPECT_EQ(counts.value("/push/register", 0), 2);
    std::lock_guard lock(mutex);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_NE(tokens[0], tokens[1]);
}

// A server that answers every poll at once, or fails every poll, is polled less and less
// often instead of thousands of times a second: six polls take at least the five waits
// between them (0.02 + 0.04 + 0.08 + 0.16 + 0.3 s), however busy the machine.
TEST_F(RestBackendTest, PushPollsBackOffWhileTheyBringNothing) {
    for (const char* body : {R"({"messages":[]})", R"({"error":"down"})"}) {
        SCOPED_TRACE(body);
        // A new emulator for each round, so its count of polls starts at zero.
        RunningEmulator server;
        // The body picks the status: the one that begins with {"m is a good answer without
        // messages and goes out with 200, the other with 500.
        server.SetFault({{"prefix", "/push/poll"},
                         {"status", std::string(body).starts_with(R"({"m)") ? 200 : 500},
                         {"body", body}});
        platform::RestBackendSettings settings;
        settings.serviceUrl = server.Get().BaseUrl();
        settings.pushWaitSeconds = 1;
        settings.pushRetrySeconds = 0.02;
        // Caps the doubling: the fifth wait would be 0.32 s and is held at 0.3 s.
        settings.pushMaxRetrySeconds = 0.3;
        // Started before the sign-in, so a slow machine can only lengthen the measured time and
        // never break the lower bound.
        const auto start = std::chrono::steady_clock::now();
        auto backend = std::make_unique<RestBackend>(settings);
        Completion<SignInResult> signIn;  // push needs a signed-in user
        backend->SignInAnonymously(signIn.Callback());
        ASSERT_EQ(signIn.Wait().status, SignInResult::Status::Success);
        backend->SetPushHandlers(nullptr, [](const std::string&, const platform::PushMessage&) {});
        int polls = 0;
        for (int i = 0; i < 2000 && polls < 6; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            polls = server.Json("/admin/requests").value("/push/poll", 0);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        backend.reset();
        ASSERT_GE(polls, 6);
        // The five waits add up to 0.6 s, a little above this bound. With a fixed wait of 0.02 s
        // they would add up to only 0.1 s.
        EXPECT_GE(took.count(), 0.5) << "six polls came in " << took.count() << " s";
    }
}

}  // namespace
