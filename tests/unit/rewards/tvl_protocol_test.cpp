// The wire records and the rule that decides how a Tavlo request ended.
#include <gtest/gtest.h>

#include "game/foundations/json_record.h"
#include "game/rewards/tvl_service.h"

namespace {

using game::TVLAnswer;
using game::TVLService;
using Outcome = platform::HttpResponse::Outcome;

// Builds a response by hand, so the classifying and decoding rules run with no server or socket.
// Every outcome but Success gets the same fixed error text, which lets a test tell an error taken
// from the transport from one taken from the body.
platform::HttpResponse Answer(Outcome outcome, long status, std::string body,
                              bool requestSent = false) {
    platform::HttpResponse r;
    r.outcome = outcome;
    r.status = status;
    r.body = std::move(body);
    if (outcome != Outcome::Success) r.error = "transport text";
    r.requestSent = requestSent;
    return r;
}

// The comparisons are of exact text, so a change in field order, spacing or number format fails
// here. The reward 5 must be written as 5.0, a floating-point number.
TEST(TVLProtocol, BodiesAreWrittenInFieldOrder) {
    EXPECT_EQ(game::json_record::ToText(game::TVLReward{"acc", 5}),
              R"({"user_id":"acc","reward":5.0})");
    EXPECT_EQ(game::json_record::ToText(game::TVLAppLogin{"PHONE", "123"}),
              R"({"device_id":"PHONE","app_id":"123"})");
    EXPECT_EQ(game::json_record::ToText(game::TVLAnalyticsData{"123", "acc"}),
              R"({"app_id":"123","user_id":"acc"})");
    EXPECT_EQ(game::TVLLoginData{}.type, "tavlo");
    EXPECT_EQ(game::GoogleLoginData{}.type, "google");
}

TEST(TVLProtocol, TheTextErrorAnywhereMakesAServiceError) {
    // The search for "error" is case-sensitive and looks at the raw text, not the JSON structure:
    // "no error here" in a note fails the request despite its "ok" status, while "ERROR" passes. A
    // code and message come out only when "error" is an object; the flat string leaves both empty.
    struct Case {
        platform::HttpResponse response;
        // When false, the body is not searched at all, so the row holding code c1 still ends as
        // Success with an empty code.
        bool checkErrorText;  // login and reward; balance has no such step
        TVLAnswer::Kind kind;
        std::string code, message;
        // Must pass through Classify unchanged: the last two rows differ in nothing else.
        bool requestSent;
    } cases[] = {
        {Answer(Outcome::Success, 200, R"({"id":"acc"})"), true, TVLAnswer::Kind::Success, "", "",
         false},
        {Answer(Outcome::Success, 200, R"({"message":"an error happened"})"), true,
         TVLAnswer::Kind::ServiceError, "", "", false},
        {Answer(Outcome::Success, 200, R"({"status":"ok","note":"no error here"})"), true,
         TVLAnswer::Kind::ServiceError, "", "", false},
        {Answer(Outcome::Success, 200, R"({"error":{"code":"c1","message":"m1"}})"), true,
         TVLAnswer::Kind::ServiceError, "c1", "m1", false},
        {Answer(Outcome::Success, 200, R"({"error":"flat"})"), true, TVLAnswer::Kind::ServiceError,
         "", "", false},
        {Answer(Outcome::Success, 200, "ERROR"), true, TVLAnswer::Kind::Success, "", "", false},
        {Answer(Outcome::Success, 200, R"({"error":{"code":"c1"}})"), false,
         TVLAnswer::Kind::Success, "", "", false},
        {Answer(Outcome::HttpError, 500, R"({"ok":1})"), true, TVLAnswer::Kind::TransportFailure,
         "", "", false},
        {Answer(Outcome::NetworkError, 0, "", false), true, TVLAnswer::Kind::TransportFailure, "",
         "", false},
        {Answer(Outcome::NetworkError, 0, "", true), true, TVLAnswer::Kind::TransportFailure, "",
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response.body);
        const TVLAnswer a = TVLService::Classify(c.response, c.checkErrorText);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.serverError.error.code, c.code);
        EXPECT_EQ(a.serverError.error.message, c.message);
        EXPECT_EQ(a.requestSent, c.requestSent);
        if (a.kind == TVLAnswer::Kind::ServiceError) {
            // A service error carries the whole body as its text, even where no code or message
            // could be read from it.
            EXPECT_EQ(a.error, c.response.body);
        }
        if (a.kind == TVLAnswer::Kind::TransportFailure) {
            EXPECT_EQ(a.error, "transport text");
        }
    }
}

// Texts that are not plain ASCII: unicode is taken as it is; a body that is not UTF-8 or
// holds a raw NUL byte cannot become an account or a balance.
TEST(TVLProtocol, UnicodeIsKeptAndBadUtf8OrNulBytesAreRefused) {
    using namespace std::string_literals;
    struct Case {
        // The s suffix keeps bytes after a NUL; without it the "trailing" row would shrink to a
        // valid login. The key with \xff is split into two literals because the d after it would
        // otherwise be read as another hex digit.
        std::string body;
        bool login;  // a usable account
        std::string account;
    } cases[] = {
        {R"({"id":"Zoë-東京-🦜"})", true, "Zoë-東京-🦜"},
        {"{\"id\":\"acc\xff\xfe\"}", false, ""},   // not UTF-8
        {"{\"id\":\"acc\xc3\"}", false, ""},       // a sequence cut short
        {"{\"id\":\"\xed\xa0\x80\"}", false, ""},  // a lone surrogate, encoded
        // An escaped NUL is a text like any other here; the TVL manager refuses such an id.
        {R"({"id":"acc\u0000x"})", true, "acc\0x"s},
        {"{\"id\":\"acc\"}\0trailing"s, false, ""},  // a NUL after the object
        {"{\"i\xff"
         "d\":\"acc\"}",
         false, ""},  // a key that is not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto login = TVLService::DecodeLogin(Answer(Outcome::Success, 200, c.body));
        EXPECT_EQ(login.Ok(), c.login);
        if (c.login) {
            EXPECT_EQ(login.account.id, c.account);
        }
        // The bad byte sits in a field beside the balance, yet the whole body is refused: tvl
        // stays 0 and does not become 5.
        const auto balance = TVLService::DecodeBalance(
            Answer(Outcome::Success, 200, "{\"tvl\":5,\"note\":\"\xff\"}"));
        EXPECT_FALSE(balance.Ok());
        EXPECT_EQ(balance.balance.tvl, 0);
    }
}

// A missing field leaves the default of 0, and an unknown one such as "more" does not fail the
// parse.
TEST(TVLProtocol, AnEmptyBalanceReadsAsZero) {
    game::TVLBalance balance;
    ASSERT_TRUE(game::json_record::ParseRecord("{}", balance, nullptr));
    EXPECT_EQ(balance.tvl, 0);
    ASSERT_TRUE(game::json_record::ParseRecord(R"({"tvl":12.5,"more":[]})", balance, nullptr));
    EXPECT_EQ(balance.tvl, 12.5);
}

}  // namespace

#include "game/rewards/tvl_login_controller.h"

namespace {

TEST(TVLLoginScreen, TheCountdownShowsWholeHoursWithoutLeadingZeros) {
    using game::TVLLoginController;
    // Days are folded into the hours: 2 * 24 + 23 = 71. Fractions of a second are cut, not
    // rounded, so 59.9 shows 59 and never 60.
    EXPECT_EQ(TVLLoginController::FormatExpiry(2 * 86400 + 23 * 3600 + 5 * 60 + 3), "71:5:3");
    EXPECT_EQ(TVLLoginController::FormatExpiry(59.9), "0:0:59");
    EXPECT_EQ(TVLLoginController::FormatExpiry(3600), "1:0:0");
}

}  // namespace
