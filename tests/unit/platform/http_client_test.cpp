/*
 * Checks the curl HTTP client against local servers: a backend emulator, a server that records
 * what it receives, and one with a self-signed certificate. An answer reaches a test in two steps:
 * the client hands a closure to a completion queue, and the test's own thread drains that queue,
 * so the callbacks run there and share plain locals with the test without a lock. Request handlers
 * of the local servers run on other threads, so what they record sits behind a mutex. The URL
 * policy and the queue are also checked by themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "devservices/service_server.h"
#include "platform/date_time.h"
#include "platform/http.h"
#include "tests/support/running_emulator.h"

namespace {

using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using Outcome = platform::HttpResponse::Outcome;
using testing_support::DrainUntil;
using testing_support::RunningEmulator;

class HttpClientTest : public ::testing::Test {
protected:
    // Turns the asynchronous send into a blocking call: it drains the queue until the callback has
    // run, then returns the response the callback copied out.
    HttpResponse SendAndWait(HttpRequest request) {
        int calls = 0;
        HttpResponse result;
        client.Send(std::move(request), [&](const HttpResponse& r) {
            // The callback belongs to the thread that drains, not to one of the client's own.
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++calls;
            result = r;
        });
        EXPECT_TRUE(DrainUntil(queue, [&] { return calls > 0; }));
        // One more drain gives a duplicate callback the chance to show before the count is
        // checked.
        queue.Drain();
        EXPECT_EQ(calls, 1);
        return result;
    }
    HttpRequest Get(const std::string& path) {
        return {HttpMethod::Get, emulator.Url(path), {}, {}, 2, 5};
    }

    RunningEmulator emulator;
    // Taken when the fixture is built, which happens on the thread that then runs the test.
    std::thread::id mainThread = std::this_thread::get_id();
    // Declared before the client, so it is destroyed after it: the client's completion closure
    // posts here through `this`.
    platform::CompletionQueue queue;
    platform::CurlHttpClient client{
        [this](std::function<void()> fn) { queue.Post(std::move(fn)); }};
};

// A loopback server that records the content type of each request it gets.
class RecordingServer {
public:
    // Both routes share one handler and are set before the start. A failed start is only an
    // EXPECT, since an ASSERT returns from its function and cannot be used in a constructor.
    RecordingServer() : server_(devservices::ServiceServerOptions{}) {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // A missing header gets a mark of its own, so it cannot be mistaken for one sent with
            // an empty value.
            contentTypes_.push_back(
                req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "(none)");
            bodies_.push_back(req.body);
            res.status = 204;
        };
        server_.Post("/echo", record);
        server_.Put("/echo", record);
        std::string error;
        EXPECT_TRUE(server_.Start(&error)) << error;
    }
    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
    // Returns a copy made under the lock, so the caller compares a list that no handler is
    // changing.
    std::vector<std::string> ContentTypes() {
        std::lock_guard lock(mutex_);
        return contentTypes_;
    }
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    devservices::ServiceServer server_;
    std::mutex mutex_;
    std::vector<std::string> contentTypes_;
    std::vector<std::string> bodies_;
};

// A body goes as it is: no form content type unless the caller names one.
TEST_F(HttpClientTest, BodiesCarryOnlyTheContentTypeTheCallerGives) {
    RecordingServer server;
    // The space, `&` and `=` have a meaning in form encoding, so a body encoded as a form would no
    // longer compare equal.
    const std::string body = R"({"user_id":"a b&c=d"})";
    // libcurl by itself adds a form content type to a POST with data. The "(none)" expected for
    // this request shows that the client holds it back.
    EXPECT_EQ(SendAndWait({HttpMethod::Post, server.Url("/echo"), {}, body, 2, 5}).status, 204);
    EXPECT_EQ(SendAndWait({HttpMethod::Put, server.Url("/echo"), {}, body, 2, 5}).status, 204);
    // The header is named in lower case and still found by the server, as header names ignore
    // case.
    EXPECT_EQ(SendAndWait({HttpMethod::Post,
                           server.Url("/echo"),
                           {{"content-type", "application/json"}},
                           body,
                           2,
                           5})
                  .status,
              204);
    // The lists can be compared in order because each request is answered before the next is sent.
    EXPECT_EQ(server.ContentTypes(),
              (std::vector<std::string>{"(none)", "(none)", "application/json"}));
    EXPECT_EQ(server.Bodies(), (std::vector<std::string>{body, body, body}));
}

// A server that answers without end (or just too much) is cut off before it fills the
// memory, unless the request says otherwise.
TEST_F(HttpClientTest, AnswersAreCappedByDefault) {
    devservices::ServiceServer server(devservices::ServiceServerOptions{});
    server.Get("/huge", [](const auto&, auto& res) {
        // One byte over the cap, the smallest answer that must be refused.
        res.set_content(std::string(platform::kMaxResponseBytes + 1, 'x'), "text/plain");
    });
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    HttpRequest request{HttpMethod::Get, server.BaseUrl() + "/huge", {}, {}, 2, 10};
    const HttpResponse capped = SendAndWait(request);
    EXPECT_EQ(capped.outcome, Outcome::NetworkError);
    EXPECT_NE(capped.error.find("larger than"), std::string::npos) << capped.error;
    // No part of a cut-off answer is handed over, so a caller cannot take a fragment for the
    // whole.
    EXPECT_TRUE(capped.body.empty());
    // Zero lifts the cap, and the same request now brings the full body.
    request.maxResponseBytes = 0;
    EXPECT_EQ(SendAndWait(request).body.size(), platform::kMaxResponseBytes + 1);
}

TEST_F(HttpClientTest, GetAnswersWithStatusAndBody) {
    const HttpResponse r = SendAndWait(Get("/GetTime"));
    EXPECT_EQ(r.outcome, Outcome::Success);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(platform::DateTime::Parse(r.body)) << r.body;
}

TEST_F(HttpClientTest, PutAndPostSendTheRawBody) {
    // In the raw string `\n` is a backslash and a letter, not a line break. Reading the same text
    // back shows that the escape went through unchanged.
    HttpRequest put{
        HttpMethod::Put,
        emulator.Url("/db/notes/a.json"),
        {{"Content-Type", "application/json"}, {"X-Admin-Token", emulator.Get().AdminToken()}},
        R"({"text":"line\nbreak","n":[1,2]})",
        2,
        5};
    EXPECT_TRUE(SendAndWait(put).Ok());
    EXPECT_EQ(SendAndWait(Get("/db/notes/a.json")).body, R"({"text":"line\nbreak","n":[1,2]})");

    HttpRequest post{HttpMethod::Post,
                     emulator.Url("/mp/collect"),
                     {{"X-Admin-Token", emulator.Get().AdminToken()}},
                     R"({"client_id":"c1","events":[{"name":"spinWheel"}]})",
                     2,
                     5};
    // The 204 carries no body, so the emulator's list of events is what shows that the posted text
    // arrived and was understood.
    EXPECT_EQ(SendAndWait(post).status, 204);
    EXPECT_EQ(emulator.Json("/admin/analytics").at(0).at("name"), "spinWheel");
}

TEST_F(HttpClientTest, CallbacksWaitForTheDrainingThread) {
    constexpr int kRequests = 16;
    // Needs no lock although 16 requests run at once: the callbacks that raise it run inside
    // Drain, on this thread.
    int answered = 0;
    for (int i = 0; i < kRequests; ++i)
        client.Send(Get("/GetTime"), [&](const HttpResponse& r) {
            EXPECT_TRUE(r.Ok());
            ++answered;
        });
    // Answers queue up but nothing runs until the owner drains.
    for (int i = 0; i < 2000 && queue.Pending() < kRequests; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait above ends with 16 queued answers or after 2000 sleeps of 5 ms, about 10 s. Until
    // the drain, no callback may have run.
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(queue.Drain(), static_cast<size_t>(kRequests));
    EXPECT_EQ(answered, kRequests);
    EXPECT_EQ(client.InFlight(), 0u);
}

// One fault to set on the emulator and what the client must make of it.
struct FailureCase {
    const char* name;
    platform::Json fault;  // null: none
    // Only the last case makes this matter: 0.2 s runs out long before the 1500 ms the emulator
    // takes to answer.
    double timeoutSeconds;
    Outcome outcome;
    // Zero when no answer came, so there is no status to report.
    long status;
    const char* body;
};

// An HTTP error means that a server did answer, so its status and body are kept, as with 503 and
// 302 here. A network error means that no complete answer came.
TEST_F(HttpClientTest, FailuresTellHttpErrorsFromNetworkErrors) {
    const FailureCase cases[] = {
        {"error status",
         {{"prefix", "/GetTime"}, {"status", 503}, {"body", "down"}},
         5,
         Outcome::HttpError,
         503,
         "down"},
        {"dropped connection",
         {{"prefix", "/GetTime"}, {"drop", true}},
         5,
         Outcome::NetworkError,
         0,
         ""},
        {"a redirect is not followed and not a success",
         {{"prefix", "/GetTime"}, {"status", 302}, {"body", "moved"}},
         5,
         Outcome::HttpError,
         302,
         "moved"},
        {"slower than the time-out",
         {{"prefix", "/GetTime"}, {"latencyMs", 1500}},
         0.2,
         Outcome::NetworkError,
         0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emulator.SetFault(c.fault);
        HttpRequest request = Get("/GetTime");
        request.timeoutSeconds = c.timeoutSeconds;
        const HttpResponse r = SendAndWait(request);
        EXPECT_EQ(r.outcome, c.outcome) << r.error;
        EXPECT_EQ(r.status, c.status);
        if (c.outcome == Outcome::HttpError) {
            EXPECT_EQ(r.body, c.body);
        }
        // A reason is given for both kinds of failure, even where the server sent a text of its
        // own.
        EXPECT_FALSE(r.error.empty());
        // A fault stays set until deleted and would otherwise still be there in the next case.
        emulator.Call(HttpMethod::Delete, "/admin/faults");
    }
}

TEST_F(HttpClientTest, UnreachableAndForbiddenUrlsAreNetworkErrors) {
    emulator.Get().Stop();
    const std::pair<std::string, std::string> cases[] = {
        {emulator.Url("/GetTime"), ""},  // nobody listens any more
        {"http://example.com/GetTime", "plain http is only allowed to this machine"},
        {"ftp://127.0.0.1/file", "only http and https are allowed"},
    };
    for (const auto& [url, why] : cases) {
        SCOPED_TRACE(url);
        const HttpResponse r = SendAndWait({HttpMethod::Get, url, {}, {}, 1, 2});
        EXPECT_TRUE(r.IsNetworkError());
        // The URL policy's refusals have fixed texts and are compared in full. For the refused
        // connection only the kind of failure is checked.
        if (!why.empty()) {
            EXPECT_EQ(r.error, why);
        }
    }
}

TEST(HttpUrlPolicy, PlainHttpOnlyToLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://backend.example.com/db/a.json", true},
        {"http://127.0.0.1:8080/GetTime", true},
        {"http://127.9.9.9/", true},
        {"http://localhost/", true},
        {"http://[::1]:80/", true},
        {"http://10.0.0.1/", false},
        {"http://localhost.example.com/", false},
        {"http://128.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(platform::CheckHttpUrl(url).empty(), allowed) << url;
}

}  // namespace

namespace {

// The first drain runs the two tasks it finds and returns 2; the one posted by the first task
// waits for the second drain, which returns 1. If a drain went on until the queue was empty, a
// task that posts itself again would never let it return. Posting from inside a task must not
// deadlock either.
TEST(CompletionQueue, TasksPostedWhileDrainingWaitForTheNextDrain) {
    platform::CompletionQueue queue;
    std::vector<int> ran;
    queue.Post([&] {
        ran.push_back(1);
        queue.Post([&] { ran.push_back(3); });
    });
    queue.Post([&] { ran.push_back(2); });
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace

namespace {

// A server whose certificate nobody vouches for must not be talked to.
TEST(HttpTls, AnUntrustedCertificateIsRefused) {
    testing_support::TempFolder folder;
    const auto cert = folder.Path() / "cert.pem";
    const auto key = folder.Path() / "key.pem";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    devservices::BackendEmulatorOptions options;
    options.dataFolder = folder.Path() / "data";
    options.tlsCertificate = cert;
    options.tlsKey = key;
    std::string error;
    auto server = devservices::BackendEmulator::Start(options, &error);
    ASSERT_TRUE(server) << error;
    // Plain http to loopback is allowed, so a server that ignored the certificate would turn this
    // into a test without TLS.
    ASSERT_TRUE(server->BaseUrl().starts_with("https://"));

    platform::CompletionQueue queue;
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    HttpResponse answer;
    bool done = false;
    client.Send({HttpMethod::Get, server->TimeUrl(), {}, {}, 2, 5}, [&](const HttpResponse& r) {
        answer = r;
        done = true;
    });
    ASSERT_TRUE(DrainUntil(queue, [&] { return done; }));
    EXPECT_TRUE(answer.IsNetworkError());
    // A time-out or a refused connection would be a network error too, so the reason has to name
    // the certificate.
    EXPECT_NE(answer.error.find("certificate"), std::string::npos) << answer.error;
}

}  // namespace
