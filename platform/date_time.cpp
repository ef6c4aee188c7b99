/*
 * Converts between tick counts, calendar dates, Unix seconds and text. Calendar work splits the
 * ticks into a day number and a rest within the day; DaysFromCivil and CivilFromDays map day
 * numbers to dates and back. Parse moves a Reader over the text, checks the ranges and only then
 * computes ticks, while ToText goes the other way. Nothing here keeps state between calls.
 */
#include "platform/date_time.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace platform {
namespace {

constexpr int64_t kTicksPerDay = DateTime::kTicksPerSecond * 86400;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 719162;

// Howard Hinnant's civil-date algorithms, shifted to count days from 0001-01-01.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the year's end and shifts no later
    // month; January and February belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the leap pattern repeats. Subtracting 399
    // first makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0: 1 March gives 2 / 5 + 0 = 0, and 1 January gives (153 *
    // 10 + 2) / 5 + 0 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01. For 0001-01-01 the era is 0 and doe
    // is 306, so the result is 306 - 719468 + 719162 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + kUnixEpochDays;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

// The inverse of DaysFromCivil, through the same March-based year. Day 0 gives z = 306, yoe 0, doy
// 306, mp 10, and so day 1, month 1 and, with the final correction for January and February, year
// 1.
Civil CivilFromDays(int64_t days) {
    int64_t z = days - kUnixEpochDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days that have passed before dividing by 365; otherwise the last days of
    // a long stretch would count into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Division that rounds down, where C++ rounds toward zero: tick -1 belongs to day -1, not to day
// 0, and the rest within the day stays non-negative.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// The month must be 1 to 12, since it indexes the table; Parse checks that before it calls.
unsigned DaysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A small cursor over the text for the lenient reader.
struct Reader {
    std::string_view s;
    size_t i = 0;
    bool Done() const { return i >= s.size(); }
    char Peek() const { return Done() ? '\0' : s[i]; }
    // At the end of the text Peek gives a zero character, so eating a visible character there
    // simply fails.
    bool Eat(char c) {
        if (Peek() != c) return false;
        ++i;
        return true;
    }
    // Reads at most max_digits digits. On failure the digits read stay consumed, so a caller that
    // wants to try another form must put the position back.
    bool Number(int min_digits, int max_digits, int64_t& out) {
        int n = 0;
        out = 0;
        while (n < max_digits && !Done() && s[i] >= '0' && s[i] <= '9') {
            out = out * 10 + (s[i++] - '0');
            ++n;
        }
        return n >= min_digits;
    }
    void SkipBlanks() {
        while (!Done() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    // Around the whole text, line ends count as blanks too (a body that ends its line).
    void SkipWhiteSpace() {
        while (!Done() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
};

// Reads h:mm with optional seconds, fraction and AM/PM mark, leaving the position after them for
// the caller to read a zone.
bool ReadTime(Reader& r, int64_t& h, int64_t& mi, int64_t& sec, int64_t& fracTicks) {
    fracTicks = 0;
    sec = 0;
    if (!r.Number(1, 2, h) || !r.Eat(':') || !r.Number(2, 2, mi)) return false;
    if (r.Eat(':')) {
        if (!r.Number(2, 2, sec)) return false;
        if (r.Eat('.') || r.Eat(',')) {
            int digits = 0;
            while (!r.Done() && r.Peek() >= '0' && r.Peek() <= '9') {
                // A tick is a ten-millionth of a second, so digits after the seventh are read but
                // dropped.
                if (digits < 7) fracTicks = fracTicks * 10 + (r.Peek() - '0');
                ++digits;
                ++r.i;
            }
            if (digits == 0) return false;
            // Scales a short fraction up to ticks: ".5" is read as 5 and becomes 5000000.
            for (int k = digits; k < 7; ++k) fracTicks *= 10;
        }
    }
    r.SkipBlanks();
    if (r.Eat('A') || r.Eat('a')) {
        if (!(r.Eat('M') || r.Eat('m')) || h < 1 || h > 12) return false;
        // 12 AM is midnight, hour 0, while 12 PM below stays 12. With either mark an hour of 0 or
        // 13 is refused.
        if (h == 12) h = 0;
    } else if (r.Eat('P') || r.Eat('p')) {
        if (!(r.Eat('M') || r.Eat('m')) || h < 1 || h > 12) return false;
        if (h != 12) h += 12;
    }
    // Second 60, a leap second, is let through and carries over in the tick sum: 23:59:60 becomes
    // midnight of the next day.
    return h < 24 && mi < 60 && sec < 61;
}

}  // namespace

DateTime DateTime::FromUnixSeconds(double seconds) {
    return {kUnixEpochDays * kTicksPerDay + std::llround(seconds * kTicksPerSecond)};
}

// No argument is range-checked. Hours, minutes and seconds are simply added, so hour 25 lands at
// 01:00 the next day, but the month must be 1 to 12 for the day formula to hold.
DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, double second) {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return {days * kTicksPerDay + (int64_t{hour} * 3600 + int64_t{minute} * 60) * kTicksPerSecond +
            std::llround(second * kTicksPerSecond)};
}

DateTime DateTime::NowUtc() {
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return {kUnixEpochDays * kTicksPerDay + ns / 100};
}

double DateTime::ToUnixSeconds() const {
    // Subtracts as integers before turning to double: present-day tick counts are above 2^53,
    // where a double can no longer hold each tick.
    return static_cast<double>(ticks - kUnixEpochDays * kTicksPerDay) / kTicksPerSecond;
}

DateTime DateTime::AddSeconds(double seconds) const {
    return {ticks + std::llround(seconds * kTicksPerSecond)};
}

double DateTime::SecondsSince(DateTime other) const {
    return static_cast<double>(ticks - other.ticks) / kTicksPerSecond;
}

int DateTime::Year() const {
    return static_cast<int>(CivilFromDays(FloorDiv(ticks, kTicksPerDay)).year);
}
int DateTime::Month() const {
    return static_cast<int>(CivilFromDays(FloorDiv(ticks, kTicksPerDay)).month);
}
int DateTime::Day() const {
    return static_cast<int>(CivilFromDays(FloorDiv(ticks, kTicksPerDay)).day);
}
DateTime DateTime::Date() const {
    return {FloorDiv(ticks, kTicksPerDay) * kTicksPerDay};
}

std::string DateTime::ToText() const {
    const int64_t days = FloorDiv(ticks, kTicksPerDay);
    const int64_t inDay = ticks - days * kTicksPerDay;
    const Civil c = CivilFromDays(days);
    const int64_t secs = inDay / kTicksPerSecond;
    const int64_t frac = inDay % kTicksPerSecond;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                  static_cast<long long>(c.year), c.month, c.day,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60));
    std::string text = buf;
    // The fraction is printed with seven digits and its end zeros cut, so 5000000 ticks give ".5".
    // As it is not zero here, the trimming stops at a digit before the point.
    if (frac != 0) {
        char f[16];
        std::snprintf(f, sizeof f, ".%07lld", static_cast<long long>(frac));
        std::string digits = f;
        while (digits.back() == '0') digits.pop_back();
        text += digits;
    }
    // The minimum is written without 'Z'; Parse takes a time without a zone as UTC, so it reads
    // back the same.
    if (ticks != 0) text += 'Z';
    return text;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    Reader r{text};
    r.SkipWhiteSpace();
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, frac = 0;
    // Kept for the second form: on "12/23/2026" the four-digit attempt fails after consuming "12".
    const size_t start = r.i;
    if (r.Number(4, 4, y) && r.Eat('-')) {
        if (!r.Number(1, 2, mo) || !r.Eat('-') || !r.Number(1, 2, d)) return std::nullopt;
    } else {
        // month/day/year, the invariant-culture form some servers answer with
        r.i = start;
        if (!r.Number(1, 2, mo) || !r.Eat('/') || !r.Number(1, 2, d) || !r.Eat('/') ||
            !r.Number(4, 4, y))
            return std::nullopt;
    }
    // The month is tested first because DaysInMonth relies on it.
    if (mo < 1 || mo > 12 || y < 1 || d < 1 || d > DaysInMonth(y, static_cast<unsigned>(mo)))
        return std::nullopt;
    int64_t offsetSeconds = 0;
    if (r.Eat('T') || r.Eat('t') || r.Eat(' ')) {
        r.SkipBlanks();
        if (!ReadTime(r, h, mi, sec, frac)) return std::nullopt;
        r.SkipBlanks();
        if (r.Eat('Z') || r.Eat('z')) {
        } else if (r.Peek() == '+' || r.Peek() == '-') {
            // An offset says how far local time is ahead of UTC, so it is subtracted below:
            // 13:45+02:00 is 11:45 UTC.
            const int sign = r.Peek() == '-' ? -1 : 1;
            ++r.i;
            int64_t oh = 0, om = 0;
            if (!r.Number(2, 2, oh)) return std::nullopt;
            // Colon and minutes are optional, so "+02:00", "+0200" and "+02" mean the same.
            r.Eat(':');
            r.Number(0, 2, om);
            offsetSeconds = sign * (oh * 3600 + om * 60);
        }
    }
    r.SkipWhiteSpace();
    if (!r.Done()) return std::nullopt;
    DateTime result{DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) *
                        kTicksPerDay +
                    (h * 3600 + mi * 60 + sec - offsetSeconds) * kTicksPerSecond + frac};
    // An offset can push a date on the first day below the minimum, such as
    // 0001-01-01T00:00+01:00.
    if (result.ticks < 0) return std::nullopt;
    return result;
}

}  // namespace platform
