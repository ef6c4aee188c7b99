// The partner service stand-in over real HTTP: credentials, the four requests, the admin
// routes and what it keeps on disk.
#include "devservices/partner_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/files.h"
#include "tests/support/running_partner.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::HttpMethod;
using platform::Json;
using testing_support::RunningPartner;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Reads the code out of a body such as {"error":{"code":"unknown_user"}}. A body that is not JSON,
// or has no error object, gives "" just as a success does, so callers that expect success need
// another check beside it.
std::string ErrorCodeOf(const platform::HttpResponse& r) {
    const Json j = Json::parse(r.body, nullptr, false);
    return j.is_object() && j.contains("error") && j["error"].is_object()
               ? j["error"].value("code", "")
               : "";
}

TEST(PartnerService, MissingOrWrongCredentialsAre401OnEveryEndpoint) {
    // Failures never come close enough together to be throttled here.
    RunningPartner partner({}, 0, std::chrono::milliseconds(0));
    const std::string key = RunningPartner::kKey;
    // From nothing at all to nearly right: no header, one of the two alone, a secret with one
    // character too many and a key with its first character cut off.
    const Headers cases[] = {
        {},
        {{"key", key}},
        {{"secret", RunningPartner::Secret()}},
        {{"key", key}, {"secret", RunningPartner::Secret() + "x"}},
        {{"key", key.substr(1)}, {"secret", RunningPartner::Secret()}},
    };
    const std::pair<HttpMethod, const char*> endpoints[] = {
        {HttpMethod::Post, "/endpoints/login/device-id"},
        {HttpMethod::Get, "/endpoints/balance"},
        {HttpMethod::Post, "/endpoints/reward"},
        {HttpMethod::Post, "/endpoints/track"},
    };
    // Four endpoints with five header sets make 20 failures in a row, well past the five that
    // would bring on a 429 if throttling took part. The body is an empty object, so a 401 also
    // shows that credentials are judged before the request's content.
    for (const auto& [method, path] : endpoints) {
        for (const Headers& headers : cases) {
            const auto r = partner.Call(method, path, "{}", headers);
            EXPECT_EQ(r.status, 401) << path << " with " << headers.size() << " header(s)";
            EXPECT_EQ(ErrorCodeOf(r), "unauthorized");
        }
    }
    // The reward endpoint was among those called, so an empty ledger shows that none of the
    // refused calls paid.
    EXPECT_TRUE(partner.Ledger().empty());
}

// Guessing: after five wrong credentials close together the next wrong ones are 429 while
// the right ones still pass at once; a quiet window ends it.
TEST(PartnerService, GuessesAreThrottledButTheRightCredentialsAreNot) {
    RunningPartner partner({}, 0, std::chrono::milliseconds(400));
    const Headers wrong = {{"key", RunningPartner::kKey}, {"secret", "guess"}};
    // Passing headers replaces the helper's own. A call without them, as in the loop below, goes
    // out with the right credentials.
    auto balance = [&](const Headers& h) {
        return partner.Call(HttpMethod::Get, "/endpoints/balance", {}, h).status;
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(balance(wrong), 401) << i;
    // Right and wrong credentials alternate on purpose: a success in between must neither be held
    // back by the earlier failures nor clear them, so the next wrong one is still a 429.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(balance(wrong), 429) << i;
        EXPECT_EQ(partner.Call(HttpMethod::Get, "/endpoints/balance").status, 200) << i;
    }
    const auto held = partner.Call(HttpMethod::Get, "/endpoints/balance", {}, wrong);
    EXPECT_EQ(ErrorCodeOf(held), "too_many_attempts");
    // Longer than the 400 ms window given above, so the failures no longer count as close together
    // and a wrong secret is a plain 401 again.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(balance(wrong), 401);
}

TEST(PartnerService, LoginAnswersTheLinkedAccountOrAnErrorBodyWithStatus200) {
    RunningPartner partner;
    const std::string account = partner.Link("PHONE-1");
    ASSERT_FALSE(account.empty());

    // Device and app id vary separately, so that each can be wrong while the other is right.
    auto login = [&](const std::string& device, const std::string& app) {
        return partner.Call(HttpMethod::Post, "/endpoints/login/device-id",
                            Json{{"device_id", device}, {"app_id", app}}.dump());
    };
    const auto ok = login("PHONE-1", RunningPartner::kAppId);
    EXPECT_EQ(ok.status, 200);
    // The whole text is compared, so an additional field in the answer would fail here as well.
    EXPECT_EQ(ok.body, Json({{"id", account}}).dump());

    // An unlinked device is still a 200. A caller has to look for the error in the body, because
    // the status does not tell the two cases apart.
    const auto unknown = login("PHONE-2", RunningPartner::kAppId);
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(ErrorCodeOf(unknown), "device_not_linked");
    // The device is linked here, so it is the app id alone that gets this login refused.
    EXPECT_EQ(ErrorCodeOf(login("PHONE-1", "9999999999999999")), "unknown_app");

    // The body is read whatever its content type says.
    const auto typed =
        partner.Call(HttpMethod::Post, "/endpoints/login/device-id",
                     Json{{"device_id", "PHONE-1"}, {"app_id", RunningPartner::kAppId}}.dump(),
                     Headers{{"key", RunningPartner::kKey},
                             {"secret", RunningPartner::Secret()},
                             {"Content-Type", "text/plain"}});
    EXPECT_EQ(typed.body, ok.body);

    // Unlinked, the device is unknown again; the account still exists.
    EXPECT_TRUE(partner.Call(HttpMethod::Delete, "/admin/devices/PHONE-1").Ok());
    // The link is gone, so the login that worked above now gets the same code as a device that was
    // never linked, and deleting it a second time finds nothing.
    EXPECT_EQ(ErrorCodeOf(login("PHONE-1", RunningPartner::kAppId)), "device_not_linked");
    EXPECT_EQ(partner.Call(HttpMethod::Delete, "/admin/devices/PHONE-1").status, 404);
}

TEST(PartnerService, RewardsPayFromThePoolIntoTheLedger) {
    RunningPartner partner;
    const std::string account = partner.Link("PHONE-1");
    // A small, known pool, so that the 101 below is just one more than it can pay.
    partner.Json(HttpMethod::Post, "/admin/pool", {{"tvl", 100}});
    EXPECT_EQ(partner.Json(HttpMethod::Get, "/endpoints/balance"), Json({{"tvl", 100.0}}));

    auto reward = [&](const Json& body) {
        return partner.Call(HttpMethod::Post, "/endpoints/reward", body.dump());
    };
    // Refusals the service answers with status 200 and a code. The amount must be a JSON number
    // above zero: the text "5" is refused just like 0 and -3.
    struct Case {
        Json body;
        const char* code;
    } refused[] = {
        {{{"user_id", "nobody"}, {"reward", 5}}, "unknown_user"},
        {{{"user_id", account}, {"reward", 0}}, "invalid_amount"},
        {{{"user_id", account}, {"reward", -3}}, "invalid_amount"},
        {{{"user_id", account}, {"reward", "5"}}, "invalid_amount"},
        {{{"user_id", account}, {"reward", 101}}, "insufficient_pool"},
    };
    for (const Case& c : refused) {
        const auto r = reward(c.body);
        EXPECT_EQ(r.status, 200) << c.body.dump();
        EXPECT_EQ(ErrorCodeOf(r), c.code) << c.body.dump();
    }
    EXPECT_TRUE(partner.Ledger().empty());
    // A body that is not an object is a malformed request, which is a 400 and not a 200 with an
    // error code.
    EXPECT_EQ(reward(Json::array()).status, 400);

    const auto paid = reward({{"user_id", account}, {"reward", 40.0f}});
    EXPECT_EQ(paid.status, 200);
    // The raw text is searched, not a parsed field, so the word "error" may not appear anywhere in
    // a successful answer.
    EXPECT_EQ(paid.body.find("error"), std::string::npos) << paid.body;
    const Json ledger = partner.Ledger();
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_EQ(ledger[0]["user_id"], account);
    EXPECT_EQ(ledger[0]["reward"], 40.0);
    // The ledger keeps the pool's balance after the payment: 100 - 40 = 60, the same figure the
    // balance endpoint then gives.
    EXPECT_EQ(ledger[0]["balance"], 60.0);
    EXPECT_EQ(partner.Json(HttpMethod::Get, "/endpoints/balance"), Json({{"tvl", 60.0}}));
}

// A full disk: every payment answered "paid" is in the ledger, also after a restart, and the
// first one the database refuses is a 503 that took nothing from the pool.
TEST(PartnerService, APaymentTheDatabaseRefusesIsA503AndNeverPaid) {
    testing_support::TempFolder data;
    // Declared outside the block because the count of acknowledged payments is compared again
    // after the restart.
    int paid = 0;
    {
        // The block ends this partner before the next one opens the same folder. The page limit
        // keeps the database small enough to fill up within the loop.
        RunningPartner partner(data.Path(), /*maxDatabasePages=*/12);
        const std::string account = partner.Link("PHONE-1");
        ASSERT_FALSE(account.empty());
        for (; paid < 2000; ++paid) {
            const auto r = partner.Call(HttpMethod::Post, "/endpoints/reward",
                                        Json{{"user_id", account}, {"reward", 1}}.dump());
            // A 200 moves on to the next payment and raises `paid`. Any other status leaves
            // through the break without raising it, so `paid` stays the exact number of
            // acknowledged payments.
            if (r.status == 200) {
                ASSERT_EQ(r.body.find("error"), std::string::npos) << r.body;
                continue;
            }
            EXPECT_EQ(r.status, 503) << r.body;
            EXPECT_EQ(r.body.find("paid"), std::string::npos) << r.body;
            break;
        }
        // Reaching 2000 means that no payment was refused, and then the test would have shown
        // nothing about a full database.
        ASSERT_LT(paid, 2000) << "the database never filled up";
        // Equality covers both directions: no acknowledged payment is missing, and the refused one
        // left no entry.
        EXPECT_EQ(partner.Ledger().size(), static_cast<size_t>(paid));
    }
    RunningPartner reopened(data.Path());
    EXPECT_EQ(reopened.Ledger().size(), static_cast<size_t>(paid));
    // Each payment took 1 from the starting 100,000, so after 37 of them the pool must read
    // 99,963. Had the refused payment been deducted, it would be one lower.
    EXPECT_EQ(reopened.Json(HttpMethod::Get, "/endpoints/balance"),
              Json({{"tvl", 100000.0 - paid}}));
}

TEST(PartnerService, TracksAreKeptAndResetForgetsTheAccounts) {
    RunningPartner partner;
    const std::string account = partner.Link("PHONE-1");
    const auto track =
        partner.Call(HttpMethod::Post, "/endpoints/track",
                     Json{{"app_id", RunningPartner::kAppId}, {"user_id", account}}.dump());
    EXPECT_EQ(track.body.find("error"), std::string::npos);
    const Json tracks = partner.Json(HttpMethod::Get, "/admin/tracks");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]["user_id"], account);

    // Gives the reset something to undo: a ledger entry and a pool that is 1 below its start.
    partner.Call(HttpMethod::Post, "/endpoints/reward",
                 Json{{"user_id", account}, {"reward", 1}}.dump());
    // The reset answers with the refilled pool. The three reads after it check that the ledger,
    // the tracks and the linked devices were emptied too.
    EXPECT_EQ(partner.Json(HttpMethod::Post, "/admin/reset"), Json({{"tvl", 100000.0}}));
    EXPECT_TRUE(partner.Ledger().empty());
    EXPECT_TRUE(partner.Json(HttpMethod::Get, "/admin/tracks").empty());
    EXPECT_TRUE(partner.Json(HttpMethod::Get, "/admin/devices").empty());
    // An account id holding "error" would make a successful login look like a failure.
    EXPECT_EQ(partner
                  .Call(HttpMethod::Post, "/admin/devices",
                        Json{{"device_id", "P"}, {"account_id", "an-error"}}.dump())
                  .status,
              400);
}

TEST(PartnerService, TheSecretIsKeptOnlyAsAHash) {
    RunningPartner partner;
    partner.Link("PHONE-1");
    // Stopped before its files are read, so that the service is no longer writing to them during
    // the search.
    partner.Get().Stop();
    // Goes over whatever the service left in its data folder, not just a database file known by
    // name. A file that cannot be read fails the test instead of being skipped.
    for (const auto& entry : std::filesystem::directory_iterator(partner.DataFolder())) {
        const auto bytes = platform::ReadFile(entry.path());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->find(RunningPartner::Secret()), std::string::npos) << entry.path();
    }
}

TEST(PartnerService, FaultSwitchesApplyToTheEndpoints) {
    RunningPartner partner;
    partner.SetFault({{"prefix", "/endpoints/balance"}, {"status", 503}, {"body", "down"}});
    const auto r = partner.Call(HttpMethod::Get, "/endpoints/balance");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, "down");
    // The same prefix again: this switch takes the place of the 503 above, and the caller now gets
    // a network error with no HTTP answer at all.
    partner.SetFault({{"prefix", "/endpoints/balance"}, {"drop", true}});
    EXPECT_TRUE(partner.Call(HttpMethod::Get, "/endpoints/balance").IsNetworkError());
    EXPECT_TRUE(partner.Call(HttpMethod::Delete, "/admin/faults").Ok());
    EXPECT_TRUE(partner.Call(HttpMethod::Get, "/endpoints/balance").Ok());
}

// A fault "after" the handler: the service has paid when the answer is lost or garbled, which
// is what a game must treat as "may have been paid". A method names the requests it applies
// to, and "times" clears it after that many.
TEST(PartnerService, FaultsAfterTheHandlerPayAndThenSpoilTheAnswer) {
    RunningPartner partner;
    const std::string account = partner.Link("PHONE-1");
    const std::string reward = Json{{"user_id", account}, {"reward", 3}}.dump();
    partner.SetFault({{"prefix", "/endpoints/reward"}, {"drop", true}, {"after", true}});
    EXPECT_TRUE(partner.Call(HttpMethod::Post, "/endpoints/reward", reward).IsNetworkError());
    // The client saw a network error, yet the ledger has the payment. Sending the same reward
    // again would pay it twice.
    EXPECT_EQ(partner.Ledger().size(), 1u) << "paid before the connection dropped";

    partner.SetFault(
        {{"prefix", "/endpoints/reward"}, {"status", 200}, {"body", "<html>"}, {"after", true}});
    const auto html = partner.Call(HttpMethod::Post, "/endpoints/reward", reward);
    EXPECT_EQ(html.status, 200);
    EXPECT_EQ(html.body, "<html>");
    // The second payment went through as well, although its answer was replaced by a page the
    // caller cannot read as a result.
    EXPECT_EQ(partner.Ledger().size(), 2u);

    // Before the handler (the default) the same answer pays nothing.
    partner.SetFault({{"prefix", "/endpoints/reward"}, {"status", 200}, {"body", "<html>"}});
    EXPECT_EQ(partner.Call(HttpMethod::Post, "/endpoints/reward", reward).body, "<html>");
    EXPECT_EQ(partner.Ledger().size(), 2u);

    // Two switches now match a reward: this one by its shorter prefix, and the HTML one set just
    // before, which is still on. The POST's 200 comes from the HTML switch, while a 503 would mean
    // that the method had been ignored.
    partner.SetFault({{"prefix", "/endpoints/"}, {"status", 503}, {"method", "GET"}, {"times", 2}});
    EXPECT_EQ(partner.Call(HttpMethod::Post, "/endpoints/reward", reward).status, 200)
        << "the switch is the longest prefix, but only for its method";
    EXPECT_EQ(partner.Call(HttpMethod::Get, "/endpoints/balance").status, 503);
    EXPECT_EQ(partner.Call(HttpMethod::Get, "/endpoints/balance").status, 503);
    EXPECT_EQ(partner.Call(HttpMethod::Get, "/endpoints/balance").status, 200) << "cleared after 2";
    // A switch that has used up its "times" is removed, not just idle. The three set on the reward
    // route replaced one another, so a single one is left.
    const Json left = partner.Json(HttpMethod::Get, "/admin/faults");
    ASSERT_EQ(left.size(), 1u) << left.dump();
    EXPECT_EQ(left[0]["prefix"], "/endpoints/reward");
    // "after" has to be true or false. The number 1 is refused and not taken as true.
    EXPECT_EQ(partner
                  .Call(HttpMethod::Post, "/admin/faults",
                        R"({"prefix":"/endpoints/","status":500,"after":1})")
                  .status,
              400);
}

// The whole pool can be paid out, and a refused reward leaves nothing open: what the service
// acknowledged afterwards is still there when it starts again.
TEST(PartnerService, TheWholePoolPaysAndARefusalLeavesTheStoreWritable) {
    testing_support::TempFolder folder;
    // The service is started directly, without the RunningPartner helper, because the loop below
    // has to stop it and start it again with the same options.
    devservices::PartnerServiceOptions options;
    options.dataFolder = folder.Path();
    options.key = RunningPartner::kKey;
    options.secret = RunningPartner::Secret();
    options.appId = RunningPartner::kAppId;
    std::string error;
    auto service = devservices::PartnerService::Start(options, &error);
    ASSERT_TRUE(service) << error;
    // The admin token must stay last in this list: after a restart it is replaced through
    // headers.back().
    platform::HttpHeaders headers = {{"key", RunningPartner::kKey},
                                     {"secret", RunningPartner::Secret()},
                                     {"X-Admin-Token", service->AdminToken()}};
    // Holds `service` and `headers` by reference, so calls made after a restart use the new
    // service's address and token. A null body is sent as an empty one.
    auto call = [&](HttpMethod method, const std::string& path, const Json& body) {
        return testing_support::CallAndWait(method, service->BaseUrl() + path, headers,
                                            body.is_null() ? std::string() : body.dump());
    };
    const Json linked =
        Json::parse(call(HttpMethod::Post, "/admin/devices", {{"device_id", "PHONE-1"}}).body);
    const std::string account = linked.value("account_id", "");
    // Each refusal, then writes the service acknowledges, then a restart.
    const std::pair<Json, const char*> refusals[] = {
        {{{"user_id", "nobody"}, {"reward", 5}}, "unknown_user"},
        {{{"user_id", account}, {"reward", 101}}, "insufficient_pool"},
    };
    // What the pool must hold after each restart: 90 after the first round and 80 after the
    // second.
    double pool = 100;
    for (const auto& [body, code] : refusals) {
        // Each round refills the pool to 100, so that the reward of 101 in the second round is
        // over by exactly one.
        ASSERT_TRUE(call(HttpMethod::Post, "/admin/pool", {{"tvl", 100}}).Ok());
        EXPECT_EQ(ErrorCodeOf(call(HttpMethod::Post, "/endpoints/reward", body)), code);
        pool -= 10;
        ASSERT_TRUE(call(HttpMethod::Post, "/admin/pool", {{"tvl", pool}}).Ok());
        ASSERT_TRUE(call(HttpMethod::Post, "/endpoints/track",
                         {{"app_id", RunningPartner::kAppId}, {"user_id", account}})
                        .Ok());
        // The old service has to be gone before the new one opens the same folder. Assigning alone
        // would start the second while the first was still running.
        service.reset();
        service = devservices::PartnerService::Start(options, &error);
        ASSERT_TRUE(service) << error;
        headers.back().second = service->AdminToken();
        // The pool was set to this value after the refusal. Had the refusal left a transaction
        // open, the write could have been acknowledged and still be lost on the restart, and the
        // pool would not read 90 or 80.
        EXPECT_EQ(Json::parse(call(HttpMethod::Get, "/admin/pool", nullptr).body),
                  Json({{"tvl", pool}}))
            << "after " << code;
    }
    // One track was written in each of the two rounds, and the first has also come through the
    // second restart.
    EXPECT_EQ(Json::parse(call(HttpMethod::Get, "/admin/tracks", nullptr).body).size(), 2u);

    // Asks for exactly the 80 that is left: an amount equal to the pool is paid, and just a larger
    // one is refused.
    const auto all =
        call(HttpMethod::Post, "/endpoints/reward", {{"user_id", account}, {"reward", pool}});
    EXPECT_EQ(ErrorCodeOf(all), "") << all.body;
    EXPECT_EQ(Json::parse(call(HttpMethod::Get, "/admin/pool", nullptr).body),
              Json({{"tvl", 0.0}}));
}

}  // namespace
