#pragma once
// The game's one date-time type and its one text form. Dates are UTC, counted in 100 ns
// ticks from 0001-01-01T00:00:00, so every stored date reads back exactly on every device.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    int64_t ticks = 0;  ///< 0 is the minimum date-time

    static DateTime MinValue() { return {}; }
    static DateTime FromUnixSeconds(double seconds);
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              double second = 0);
    static DateTime NowUtc();  ///< The machine clock; the game's reference clock is elsewhere.

    double ToUnixSeconds() const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
    /// Seconds from `other` to this (positive when this is later).
    double SecondsSince(DateTime other) const;

    int Year() const;
    int Month() const;
    int Day() const;
    DateTime Date() const;  ///< Midnight of the same calendar day
    bool SameCalendarDay(DateTime other) const { return Date() == other.Date(); }

    /// ISO 8601 in UTC: "2026-12-23T13:45:07Z", with a fraction only when there is one;
    /// the minimum date-time is "0001-01-01T00:00:00".
    std::string ToText() const;
    /// Reads ISO 8601 (date, optional time with 'T' or a blank, optional fraction, optional 'Z'
    /// or offset) and the month/day/year form "12/23/2026 13:45:07", with white space around it
    /// (a line end) allowed. Nothing when unreadable.
    static std::optional<DateTime> Parse(std::string_view text);

    auto operator<=>(const DateTime&) const = default;
};

}  // namespace platform
