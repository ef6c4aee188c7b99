// The backend emulator over real HTTP: the database tree, its checks, seeding and
// persistence, push delivery and the fault switches.
#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "tests/support/running_emulator.h"

namespace {

using platform::HttpMethod;
using platform::Json;
using testing_support::RunningEmulator;
using testing_support::TempFolder;

// GoogleTest builds a new fixture for each TEST_F, so each test starts its own emulator and no
// data, fault or session carries over from another test.
class BackendEmulatorTest : public ::testing::Test {
protected:
    // The path goes into the URL as given, so a caller percent-encodes it. No headers are passed,
    // and such a call may write the server tables too, unlike one given an explicitly empty header
    // set (see WritesKeepToTheirOwners).
    long Put(const std::string& path, const std::string& body) {
        return emulator.Call(HttpMethod::Put, "/db/" + path + ".json", body).status;
    }
    // Only the body comes back, so a caller that cares about the status uses Call directly. An
    // empty path asks for "/db/.json", the whole tree.
    std::string Get(const std::string& path) {
        return emulator.Call(HttpMethod::Get, "/db/" + path + ".json").body;
    }

    RunningEmulator emulator;
};

TEST_F(BackendEmulatorTest, TimeFunctionAnswersUtcText) {
    const std::string text = emulator.Call(HttpMethod::Get, "/GetTime").body;
    const auto time = platform::DateTime::Parse(text);
    // The value is dereferenced below, so the test has to stop here when the text does not parse.
    ASSERT_TRUE(time) << text;
    EXPECT_EQ(time->ToText(), text);  // whole seconds, ending in 'Z'
    // The difference may have either sign, and the answer has lost its fraction of a second, so a
    // few seconds of slack are allowed both ways.
    EXPECT_LT(std::abs(time->SecondsSince(platform::DateTime::NowUtc())), 5.0);
}

TEST_F(BackendEmulatorTest, DatabaseReadsAndReplacesNodesOfOneTree) {
    struct Step {
        const char* put;  // path, or nullptr to only read
        const char* body;
        const char* read;
        const char* expected;
    };
    // The steps share one tree and run in order, so each expected text depends on the writes above
    // it. The texts are compared exactly, key order included: after 25 is written to
    // players/p1/coins, "coins" comes after "items".
    const Step steps[] = {
        {nullptr, nullptr, "players/p1", "null"},
        {"players/p1", R"({"name":"Ann","coins":10,"items":[1,2]})", "players/p1",
         R"({"name":"Ann","coins":10,"items":[1,2]})"},
        {"players/p1/coins", "25", "players/p1/coins", "25"},
        {"players/p2", R"("plain text")", "players",
         R"({"p1":{"name":"Ann","items":[1,2],"coins":25},"p2":"plain text"})"},
        {"players/p2/deep/er", "true", "players/p2",
         R"({"deep":{"er":true}})"},  // a leaf becomes a node
        {"players/p1", R"({"name":"Bo"})", "players/p1",
         R"({"name":"Bo"})"},                          // replaced, not merged
        {"players/p1", "null", "players/p1", "null"},  // null removes
        {"players/p3", "{}", "players/p3", "{}"},
        // Keys that share a prefix are siblings, not one another's nodes.
        {"players/p10", R"({"c":1})", "players/p10", R"({"c":1})"},
        {"players/p1", R"({"name":"Cy"})", "players/p10", R"({"c":1})"},
        {"players/p1", "null", "players/p10", R"({"c":1})"},
        {"players/p5", "7", "players/p5", "7"},
        {"players/p5/a", "1", "players/p5", R"({"a":1})"},  // a leaf becomes a node at once
        {nullptr, nullptr, "appVersion/minVal", "1"},
        {nullptr, nullptr, "appVersion/minVal/more", "null"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.read);
        // A step without a put checks what is there without writing, such as the value an
        // untouched tree already holds.
        if (s.put) {
            EXPECT_EQ(Put(s.put, s.body), 200) << s.put;
        }
        EXPECT_EQ(Get(s.read), s.expected);
    }
}

TEST_F(BackendEmulatorTest, BadPathsAndBodiesAreRefusedAndChangeNothing) {
    // A snapshot of the whole tree, so that a refused write leaving a trace under any node shows
    // up in the comparison below.
    const std::string before = Get("");
    // This string must outlive the table below, which keeps only a raw pointer to its characters.
    const std::string deep(70, '[');
    const std::pair<const char*, const char*> cases[] = {
        {"players/p1", "not json"},
        {"players/p1", R"({"a.b":1})"},  // a key inside the body is a
                                         // path key too
        {"players/a.b", "1"},
        {"players/%2e%2e/x", "1"},
        {"players//x", "1"},
        {"players/x%00y", "1"},
        {"players/$id", "1"},
        {"players/%FF", "1"},    // not UTF-8: it could never be read back as JSON
        {"players/a%2Fb", "1"},  // an encoded '/' is not a separator
        {"players/p1", deep.c_str()},
    };
    for (const auto& [path, body] : cases) EXPECT_EQ(Put(path, body), 400) << path << " " << body;
    // 768 bytes is the longest key accepted. The same string tests both sides of the limit: with
    // one more "x" it is refused here, and alone it is stored further down.
    const std::string longest(768, 'k');
    EXPECT_EQ(Put("players/" + longest + "x", "1"), 400) << "a key of 769 bytes";
    // Reads go through the path check as well: a key with dots gets a 400 rather than "null".
    EXPECT_EQ(emulator.Call(HttpMethod::Get, "/db/a..b.json").status, 400);
    EXPECT_EQ(Get(""), before);
    EXPECT_EQ(emulator.Call(HttpMethod::Get, "/db/players.json").status, 200);

    // Quotes and SQL are just text in a key.
    const std::string key = "x'); DROP TABLE nodes;--";
    // %29, %3B and %20 decode to ")", ";" and a space, which gives exactly the text in key. The
    // node must then be found under that decoded name.
    EXPECT_EQ(Put("players/x'%29%3B%20DROP%20TABLE%20nodes%3B--", R"("kept")"), 200);
    EXPECT_EQ(Json::parse(Get("players"))[key], "kept");
    EXPECT_EQ(Put("players/" + longest, "1"), 200) << "a key of 768 bytes";
    EXPECT_EQ(Get("players/" + longest), "1");
    // A seeded value still reads back, so the SQL text in the key did no harm to the stored nodes.
    EXPECT_EQ(Get("appVersion/minVal"), "1");
}

TEST(BackendEmulatorStorage, KeepsDataAcrossRestartsAndSeedsOnlyOnce) {
    // Declared outside the block because both emulators use this folder, one after the other.
    TempFolder data;
    {
        // The block ends the first emulator before the second opens the same folder, so what the
        // second reads has come from disk.
        RunningEmulator first(testing_support::SeedTablesFile(), data.Path());
        // 7 differs from the seeded 1, so seeding again on the second start would be visible.
        first.Call(HttpMethod::Put, "/db/appVersion/minVal.json", "7");
        first.Call(HttpMethod::Put, "/db/players/a.json", R"({"coins":3})");
    }
    RunningEmulator second(testing_support::SeedTablesFile(), data.Path());
    EXPECT_EQ(second.Json("/db/appVersion/minVal.json"), 7);  // not seeded over
    EXPECT_EQ(second.Json("/db/players/a/coins.json"), 3);

    TempFolder broken;
    // Without this file Start could fail for another reason, and the check on the error text would
    // mislead.
    ASSERT_TRUE(platform::AtomicWriteFile(broken.Path() / "tables.json", "{ nope"));
    devservices::BackendEmulatorOptions options;
    options.dataFolder = broken.Path() / "data";
    options.serverTables = broken.Path() / "tables.json";
    std::string error;
    EXPECT_FALSE(devservices::BackendEmulator::Start(options, &error));
    EXPECT_NE(error.find("not a JSON object"), std::string::npos) << error;
}

// A full disk: a write the database refuses is a 503, never an echo of what was not stored,
// and every write answered 200 reads back.
TEST(BackendEmulatorStorage, AWriteTheDatabaseRefusesIsA503) {
    // The small page limit makes the database fill up after a modest number of records instead of
    // needing a disk that is really full.
    RunningEmulator emulator(testing_support::SeedTablesFile(), {}, {}, /*maxDatabasePages=*/12);
    const std::string record = R"({"coins":1,"name":")" + std::string(600, 'x') + R"("})";
    // Declared outside the loop because its final value is needed afterwards: it is both the
    // number of accepted writes and the index of the refused one.
    int stored = 0;
    for (; stored < 500; ++stored) {
        const auto r = emulator.Call(HttpMethod::Put,
                                     "/db/players/p" + std::to_string(stored) + ".json", record);
        if (r.status == 200) continue;
        EXPECT_EQ(r.status, 503) << r.body;
        break;
    }
    // Reaching 500 would mean that no write was refused, leaving nothing to check below.
    ASSERT_LT(stored, 500) << "the database never filled up";
    // The range includes the refused record. If stored is 9, p0 to p8 must read 1 and p9 must read
    // null.
    for (int i = 0; i <= stored; ++i) {
        EXPECT_EQ(emulator.Json("/db/players/p" + std::to_string(i) + "/coins.json"),
                  i < stored ? Json(1) : Json(nullptr))
            << i;
    }
}

// Another user of the machine reaches the stand-in's port too: player data changes only
// with a signed-in user's token, the server tables only with the admin token.
TEST_F(BackendEmulatorTest, WritesKeepToTheirOwners) {
    const auto signUp = emulator.Call(HttpMethod::Post, "/v1/accounts:signUp", "{}");
    // With exceptions off, a malformed body gives a discarded value that contains no key, so the
    // assertion below reports the body instead of the parse throwing.
    const Json session = Json::parse(signUp.body, nullptr, false);
    ASSERT_TRUE(session.contains("idToken")) << signUp.body;
    EXPECT_FALSE(session.contains("kind")) << "nothing reads it";
    // An explicitly empty header set stands for a caller without a token. It is not the same as
    // leaving the argument out, as Put does.
    const platform::HttpHeaders none, wrong{{"Authorization", "Bearer not-a-session"}},
        signedIn{{"Authorization", "Bearer " + session["idToken"].get<std::string>()}};
    struct Case {
        HttpMethod method;
        const char* path;
        const char* body;
        const platform::HttpHeaders* headers;
        long status;
    } cases[] = {
        {HttpMethod::Put, "/db/tvlWheel/tvl/amount.json", "4999", &none, 401},
        {HttpMethod::Put, "/db/tvlWheel/tvl/amount.json", "4999", &wrong, 401},
        {HttpMethod::Put, "/db/tvlWheel/tvl/amount.json", "4999", &signedIn, 401},
        {HttpMethod::Put, "/db/dynamicCost.json", "{}", &signedIn, 401},
        {HttpMethod::Put, "/db/players.json", "{}", &signedIn, 401},  // all players at once
        {HttpMethod::Put, "/db/players/acc1.json", R"({"coins":1})", &none, 401},
        {HttpMethod::Put, "/db/players/acc1.json", R"({"coins":1})", &wrong, 401},
        {HttpMethod::Post, "/mp/collect", R"({"events":[{"name":"x"}]})", &none, 401},
        {HttpMethod::Post, "/push/register", "{}", &wrong, 401},
        {HttpMethod::Put, "/db/players/acc1.json", R"({"coins":1})", &signedIn, 200},
        {HttpMethod::Put, "/db/playerInventory/acc1.json", R"({"a":1})", &signedIn, 200},
        {HttpMethod::Post, "/mp/collect", R"({"events":[{"name":"x"}]})", &signedIn, 204},
        {HttpMethod::Post, "/push/register", "{}", &signedIn, 200},
        {HttpMethod::Get, "/db/tvlWheel/tvl.json", "", &none, 200},  // reads are open
    };
    // Taken before the cases run, so the refused writes to the wheel's tables can be shown to have
    // changed nothing.
    const std::string tables = Get("tvlWheel");
    for (const Case& c : cases) {
        EXPECT_EQ(emulator.Call(c.method, c.path, c.body, *c.headers).status, c.status)
            << c.path << " with " << c.headers->size() << " header(s)";
    }
    // This comparison has to come before the last Put of the test, which does change the table.
    EXPECT_EQ(Get("tvlWheel"), tables);
    EXPECT_EQ(Get("players/acc1/coins"), "1");
    EXPECT_EQ(Put("tvlWheel/tvl/amount", "5"), 200) << "the admin token may";
}

TEST_F(BackendEmulatorTest, FaultsApplyPerPathPrefixUntilCleared) {
    // Both prefixes match /db/tvlWheel, and the longer one decides, giving 404. /db/tvlValues
    // matches only the shorter one and gets "boom", while /db/appVersion matches neither and is
    // served normally.
    emulator.SetFault({{"prefix", "/db/tvl"}, {"status", 500}, {"body", "boom"}});
    emulator.SetFault({{"prefix", "/db/tvlWheel"}, {"status", 404}});  // the longest prefix wins
    EXPECT_EQ(emulator.Call(HttpMethod::Get, "/db/tvlValues.json").body, "boom");
    EXPECT_EQ(emulator.Call(HttpMethod::Get, "/db/tvlWheel.json").status, 404);
    EXPECT_EQ(emulator.Call(HttpMethod::Get, "/db/appVersion.json").status, 200);
    EXPECT_EQ(emulator.Json("/admin/faults").size(), 2u);
    // A refused fault is answered with 400. This one has a prefix without a leading slash and a
    // status of 1000.
    EXPECT_EQ(
        emulator.Call(HttpMethod::Post, "/admin/faults", R"({"prefix":"db","status":1000})").status,
        400);
    emulator.Call(HttpMethod::Delete, "/admin/faults");
    EXPECT_EQ(emulator.Call(HttpMethod::Get, "/db/tvlValues.json").status, 200);
}

TEST_F(BackendEmulatorTest, PushReachesSubscribedDevicesOnly) {
    // Each call registers one more device and returns its token, although the request body is the
    // same each time.
    auto registerDevice = [&] {
        return Json::parse(emulator.Call(HttpMethod::Post, "/push/register", "{}").body)["token"]
            .get<std::string>();
    };
    const std::string subscribed = registerDevice();
    const std::string other = registerDevice();
    EXPECT_TRUE(emulator
                    .Call(HttpMethod::Post, "/push/subscribe",
                          Json{{"token", subscribed}, {"topic", "system"}}.dump())
                    .Ok());
    // A token that was not handed out by a registration cannot subscribe.
    EXPECT_EQ(
        emulator.Call(HttpMethod::Post, "/push/subscribe", R"({"token":"nobody","topic":"system"})")
            .status,
        404);

    const auto sent = emulator.Call(HttpMethod::Post, "/admin/push",
                                    R"({"topic":"system","data":{"wheelReturn":"1"}})");
    // Two devices are registered but one is subscribed, so the count shows that delivery goes by
    // topic.
    EXPECT_EQ(Json::parse(sent.body)["delivered"], 1);
    // Data values must be strings: "1" was accepted above, the number 1 is refused. The single
    // message found below confirms that the refused push was not queued.
    EXPECT_EQ(emulator.Call(HttpMethod::Post, "/admin/push", R"({"topic":"system","data":{"n":1}})")
                  .status,
              400);

    // after=0 asks for messages from the start, and wait=0 makes the poll answer at once instead
    // of holding the request open.
    const Json got = emulator.Json("/push/poll?token=" + subscribed + "&after=0&wait=0");
    ASSERT_EQ(got["messages"].size(), 1u);
    EXPECT_EQ(got["messages"][0]["from"], "/topics/system");
    EXPECT_EQ(got["messages"][0]["data"], (Json{{"wheelReturn", "1"}}));
    // The sequence number acts as a cursor: passed back as "after", it leaves out the message
    // already received, so the next poll is empty.
    const auto seq = got["messages"][0]["seq"].get<int64_t>();
    EXPECT_TRUE(emulator
                    .Json("/push/poll?token=" + subscribed + "&after=" + std::to_string(seq) +
                          "&wait=0")["messages"]
                    .empty());
    EXPECT_TRUE(emulator.Json("/push/poll?token=" + other + "&after=0&wait=0")["messages"].empty());
}

}  // namespace
