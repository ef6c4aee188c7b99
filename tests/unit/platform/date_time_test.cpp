// The date-time text forms the game reads: the server time, saved dates, old devices' forms.
#include "platform/date_time.h"

#include <gtest/gtest.h>

namespace {

using platform::DateTime;

TEST(DateTimeTest, ParsesTheFormsServersAndSavesUse) {
    const DateTime t = DateTime::FromCivil(2026, 12, 23, 13, 45, 7);
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    const Case cases[] = {
        {"2026-12-23T13:45:07Z", t},
        {"2026-12-23T13:45:07Z\n", t},  // a time function's body ends its line
        {"2026-12-23T13:45:07Z\r\n", t},
        {" \t2026-12-23T13:45:07Z \r\n", t},
        {"2026-12-23 13:45:07", t},
        {"2026-12-23T14:45:07+01:00", t},
        {"12/23/2026 13:45:07", t},
        {"2026-12-23", DateTime::FromCivil(2026, 12, 23)},
        {"0001-01-01T00:00:00", DateTime::MinValue()},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"2026-12-23T13:45:07Z x", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::Parse(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
