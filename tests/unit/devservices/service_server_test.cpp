// The server every stand-in is built on: what it refuses before a route runs, its tokens,
// its port and how many clients it serves at once.
#include "devservices/service_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/raw_http.h"

namespace {

using devservices::ServiceServer;
using devservices::ServiceServerOptions;
using testing_support::RawConnection;

// Each test calls Start itself, so it can set the options first. The count in handled is what
// tells a request refused by the server from one refused inside a route: the first leaves it at 0,
// the second raises it to 1.
class ServiceServerTest : public ::testing::Test {
protected:
    void Start(ServiceServerOptions options = {}) {
        server = std::make_unique<ServiceServer>(std::move(options));
        server->Post("/echo", [this](const auto& req, auto& res) {
            ++handled;
            // The count goes up before the body is parsed, so a body that JsonBody rejects still
            // counts as one run. When JsonBody returns nothing the route writes no reply, so the
            // 400 the tests expect comes from JsonBody.
            if (auto body = server->JsonBody(req, res)) devservices::Reply(res, 200, *body);
        });
        server->Get(R"(/keys/([^/]*))", [this](const auto&, auto& res) {
            ++handled;
            devservices::Reply(res, 200, platform::Json::object());
        });
        // This route does not touch the count, which is why its case expects 0 runs although the
        // exception is thrown inside it.
        server->Get("/throws", [](const auto&, auto&) { throw std::runtime_error("boom"); });
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }
    // Builds the request as raw text, so a case can send a malformed target or a false length.
    // Each line in headers must end with its own CRLF. Content-Length is added for a non-empty
    // body only, which lets a case declare 100000000 bytes and send none.
    int Status(const std::string& method, const std::string& target,
               const std::string& headers = {}, const std::string& body = {}) {
        RawConnection c(server->Port());
        c.Send(method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers +
               (body.empty() ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n") +
               "\r\n" + body);
        return RawConnection::StatusOf(c.ReadAnswer());
    }

    std::unique_ptr<ServiceServer> server;
    std::atomic<int> handled{0};
};

TEST_F(ServiceServerTest, RefusesHostileRequestsBeforeTheirRouteRuns) {
    Start();
    // The loop includes both 0 and 10,000, so the object gets 10,001 distinct keys, starting
    // {"0":1,"1":1.
    std::string manyKeys = "{";
    for (int i = 0; i <= 10'000; ++i) manyKeys += (i ? ",\"" : "\"") + std::to_string(i) + "\":1";
    manyKeys += "}";
    struct Case {
        const char* name;
        std::string method, target, headers, body;
        int status;
        int handledBy;  // how many times the route ran
    };
    // Bad targets must be refused with 0 runs, bad JSON with 1, since the body is parsed inside
    // the route. The bytes FF, FE and C0 never occur in valid UTF-8, while %C3%A9 is a proper
    // two-byte letter and has to pass.
    const Case cases[] = {
        {"a body far above the cap, never sent", "POST", "/echo", "Content-Length: 100000000\r\n",
         "", 413, 0},
        {"nesting 200,000 deep", "POST", "/echo", "", std::string(200'000, '['), 400, 1},
        {"an object with too many keys", "POST", "/echo", "", manyKeys, 400, 1},
        {"an encoded slash in a key", "GET", "/keys/a%2Fb", "", "", 400, 0},
        {"a key that is not UTF-8", "GET", "/keys/%FF%FE", "", "", 400, 0},
        {"a query value that is not UTF-8", "GET", "/keys/ok?v=%C0", "", "", 400, 0},
        {"a plain key", "GET", "/keys/%C3%A9t%C3%A9", "", "", 200, 1},
        {"a plain body", "POST", "/echo", "", R"({"a":[1]})", 200, 1},
        {"an exception in a route", "GET", "/throws", "", "", 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is per case. The route raises it before replying, so it is final once Status
        // has read the answer.
        handled = 0;
        EXPECT_EQ(Status(c.method, c.target, c.headers, c.body), c.status);
        EXPECT_EQ(handled, c.handledBy);
    }
}

TEST_F(ServiceServerTest, TokensGuardEveryRouteAndTheAdminRoutes) {
    ServiceServerOptions options;
    options.accessToken = "run-token";
    Start(options);
    const std::string access = "X-Galerun-Token: run-token\r\n";
    const std::string admin = "X-Admin-Token: " + server->AdminToken() + "\r\n";
    const std::string fault = R"({"prefix":"/keys","status":503})";
    EXPECT_EQ(server->AdminToken().size(), 40u);  // made up when none is given
    struct Case {
        const char* name;
        std::string method, target, headers, body;
        int status;
    };
    // The rows run in order against one server and depend on it: the accepted fault post turns the
    // same GET from 200 into 503, so rows that need a working /keys route belong above it. The
    // wrong token differs only in the case of its last letter.
    const Case cases[] = {
        {"no token", "GET", "/keys/a", "", "", 401},
        {"a wrong token", "GET", "/keys/a", "X-Galerun-Token: run-tokeN\r\n", "", 401},
        {"the run's token", "GET", "/keys/a", access, "", 200},
        {"admin without its token", "POST", "/admin/faults", access, fault, 401},
        // What a web page can make a browser send: a form post, no custom header.
        {"a form post", "POST", "/admin/faults",
         access + "Content-Type: application/x-www-form-urlencoded\r\n", fault, 401},
        {"admin with its token", "POST", "/admin/faults", access + admin, fault, 200},
        {"the fault now applies", "GET", "/keys/a", access, "", 503},
        {"admin token alone is not the run's token", "GET", "/admin/faults", admin, "", 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Status(c.method, c.target, c.headers, c.body), c.status);
    }
}

// Paths name records: the request counts keep the first thousand paths apart and the rest
// together, so the server does not grow with every record ever asked for.
TEST_F(ServiceServerTest, RequestCountsStayBoundedHoweverManyPathsAreAsked) {
    Start();
    constexpr int kPaths = 1'050;
    for (int i = 0; i < kPaths; ++i) ASSERT_EQ(Status("GET", "/keys/k" + std::to_string(i)), 200);
    RawConnection c(server->Port());
    c.Send("GET /admin/requests HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Admin-Token: " +
           server->AdminToken() + "\r\n\r\n");
    const std::string answer = c.ReadAnswer();
    const auto counts = platform::Json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
    EXPECT_EQ(counts.size(), 1'001u);
    EXPECT_EQ(counts["/keys/k0"], 1);
    EXPECT_EQ(counts["(other paths)"], kPaths - 1'000);
}

TEST_F(ServiceServerTest, APortInUseIsAnErrorThatSaysSo) {
    Start();
    ServiceServerOptions second;
    second.port = server->Port();
    ServiceServer other(second);
    std::string error;
    EXPECT_FALSE(other.Start(&error));
    EXPECT_NE(error.find("is in use by another program"), std::string::npos) << error;
    EXPECT_EQ(Status("GET", "/keys/a"), 200);  // the first one keeps its port
}

// All connections are opened before the first request, and the requests ask for no close, so no
// client makes room for another. A server that could hold fewer than fifty at once would leave
// some without an answer.
TEST_F(ServiceServerTest, ServesFiftyClientsHoldingTheirConnectionsOpen) {
    Start();
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < 50; ++i) {
        clients.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(clients.back()->Connected()) << i;
    }
    for (auto& c : clients) c->Send("GET /keys/a HTTP/1.1\r\nHost: x\r\n\r\n");
    int answered = 0;
    for (auto& c : clients) answered += RawConnection::StatusOf(c->ReadAnswer()) == 200;
    EXPECT_EQ(answered, 50);
}

// Slow and half-open clients: 200 connections that send part of their headers (or nothing)
// and wait hold no worker, at the pool size of a stand-in inside the game and at the shared
// one, so a probe is answered while they are all still open. The time it took is printed
// for the record.
TEST_F(ServiceServerTest, SlowConnectionsHoldNoWorker) {
    for (int workers : {4, devservices::kSharedWorkers}) {
        SCOPED_TRACE(workers);
        ServiceServerOptions options;
        options.workers = workers;
        options.requestDeadline = std::chrono::seconds(20);  // all still open at the probe
        Start(options);
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 200; ++i) {
            slow.push_back(std::make_unique<RawConnection>(server->Port()));
            ASSERT_TRUE(slow.back()->Connected()) << i;
            if (i % 2 == 0) slow.back()->Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Le");
            if (i % 4 == 1) slow.back()->Send("POST /echo HTTP/1.1\r\nContent-Length: 9\r\n\r\n{");
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Status("GET", "/keys/a"), 200);
        std::printf(
            "probe answered in %.1f ms with 200 slow connections open (%d workers)\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count(),
            workers);
        int open = 0;
        for (auto& c : slow) open += !c->PeerCloses(0);
        EXPECT_EQ(open, 200) << "the slow connections are still waiting, not cut off";
        EXPECT_EQ(handled, 1);
        server.reset();
        handled = 0;
    }
}

// A request that does not arrive whole within the deadline is answered 408 and its
// connection closed; one kept alive after its answer gets the same time for its next one.
TEST_F(ServiceServerTest, ARequestMustArriveWholeWithinTheDeadline) {
    ServiceServerOptions options;
    options.requestDeadline = std::chrono::milliseconds(300);
    Start(options);
    RawConnection slow(server->Port());
    slow.Send("GET /keys/a HTTP/1.1\r\nHost: x\r\n");
    EXPECT_EQ(RawConnection::StatusOf(slow.ReadAnswer(3)), 408);

    RawConnection kept(server->Port());
    kept.Send("GET /keys/a HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(RawConnection::StatusOf(kept.ReadAnswer()), 200);
    kept.Send("GET /keys/a HTTP/1.1\r\nHost: x\r\n\r\n");  // the same connection again
    EXPECT_EQ(RawConnection::StatusOf(kept.ReadAnswer()), 200);
    EXPECT_TRUE(kept.PeerCloses(3)) << "an idle connection is closed after the deadline";

    // A client that waits for "100 Continue" before its body gets it at once.
    RawConnection waiting(server->Port());
    waiting.Send(
        "POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: "
        "2\r\n\r\n");
    EXPECT_EQ(RawConnection::StatusOf(waiting.ReadAnswer(1)), 100);
    waiting.Send("{}");
    EXPECT_EQ(RawConnection::StatusOf(waiting.ReadAnswer()), 200);
    EXPECT_EQ(handled, 3);
}

TEST(AdminTokenFile, IsFreshAtEveryWriteAndReadableByItsOwnerOnly) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("galerun-token-" + std::to_string(::getpid()));
    std::string error;
    const auto first = devservices::WriteAdminTokenFile(folder, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(devservices::ReadAdminTokenFile(folder), first);
    // The mask drops the special mode bits, so exactly read and write for the owner must remain
    // (0600).
    const auto perms = std::filesystem::status(devservices::AdminTokenFile(folder)).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(devservices::WriteAdminTokenFile(folder, &error), first);
    std::filesystem::remove_all(folder);
}

}  // namespace
