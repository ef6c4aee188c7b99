// Reading JSON from outside: limits are checked while reading, so a hostile text is refused
// before a document exists; everything within the limits reads as Json::parse reads it.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Json;
using platform::JsonLimits;
using platform::ParseJson;

// Builds an object with n different keys: n = 2 gives {"k0":0,"k1":0}, and n = 0 gives {}. The
// last character is the closing brace, which a test below replaces.
std::string ManyKeys(size_t n) {
    std::string text = "{";
    for (size_t i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return text + "}";
}

TEST(ParseJson, RefusesWhatGoesPastALimit) {
    // At most 100 bytes, 3 levels and 4 keys in one object.
    const JsonLimits small{100, 3, 4};
    struct Case {
        std::string text;
        const char* reason;  // nullptr: accepted
    };
    // Arrays and objects count alike towards the depth: {"a":{"b":[{}]}} has four levels. Reaching
    // a limit is fine, going past it is not: three levels and four keys pass. The oversized text
    // is valid JSON of 102 bytes, so only its size can be the reason.
    const Case cases[] = {
        {"[[[1]]]", nullptr},
        {"[[[[1]]]]", "nested deeper than 3 levels"},
        {R"({"a":{"b":[{}]}})", "nested deeper than 3 levels"},
        {R"({"a":1,"b":2,"c":3,"d":4})", nullptr},
        {R"({"a":1,"b":2,"c":3,"d":4,"e":5})", "an object has more than 4 keys"},
        {R"([{"a":1,"b":2,"c":3},{"a":1,"b":2,"c":3}])", nullptr},  // the count is per object
        {std::string(101, ' ') + "1", "larger than 100 bytes"},
        {"{\"a\":", "parse error"},
        {"[1e999]", "number overflow"},
        {"\"\xff\"", "parse error"},  // not UTF-8
        {"", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string why;
        const auto value = ParseJson(c.text, small, &why);
        if (!c.reason) {
            ASSERT_TRUE(value) << why;
            EXPECT_EQ(*value, Json::parse(c.text));
        } else {
            EXPECT_FALSE(value);
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
}

TEST(ParseJson, HostileTextsWithTheDefaultLimits) {
    std::string why;
    EXPECT_FALSE(ParseJson(std::string(200'000, '['), {}, &why));  // no stack overflow
    EXPECT_NE(why.find("nested deeper than 64 levels"), std::string::npos) << why;
    EXPECT_FALSE(ParseJson(ManyKeys(10'001), {}, &why));
    EXPECT_NE(why.find("more than 10000 keys"), std::string::npos) << why;
    const auto wide = ParseJson(ManyKeys(10'000));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), 10'000u);
    EXPECT_EQ(wide->begin().key(), "k0");
    // A raw NUL ends nothing: what follows it is not dropped unseen.
    EXPECT_FALSE(ParseJson(std::string("{\"tvl\":5}\0{\"error\":1}", 22), {}, &why));
    EXPECT_EQ(why, "a NUL byte");
}

TEST(ParseJson, KeepsOrderAndTheLastOfARepeatedKey) {
    // Small objects are scanned, large ones indexed: both behave like Json::parse.
    for (size_t n : {3u, 40u}) {
        std::string text = ManyKeys(n);
        // The closing brace becomes a comma so that repeated keys can follow. For n = 3 the text
        // has k0, k1, k2 and then k1 and k0 again with new values.
        text.back() = ',';
        text += R"("k1":"again","k0":{"x":[true,null,-2,1.5]}})";
        const auto value = ParseJson(text);
        ASSERT_TRUE(value) << n;
        // Dumped text is compared because it shows the order of the keys as well as their values.
        EXPECT_EQ(value->dump(), Json::parse(text).dump()) << n;
    }
}

TEST(ParseJson, Utf8Check) {
    // Two of the refused texts are cut short: c3 needs one more byte, and e2 82 lacks its third.
    const std::pair<const char*, bool> cases[] = {
        {"plain", true},
        {"\xc3\xa9t\xc3\xa9", true},
        {"\xf0\x9f\x8e\xb2", true},
        {"\xff", false},
        {"\xc3", false},
        {"\xc0\xaf", false},          // overlong '/'
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"a\xe2\x82", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(platform::IsValidUtf8(text), valid) << text;
}

}  // namespace
