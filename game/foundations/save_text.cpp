/*
 * Converts plain save values to text and back, with one pair of overloads per type. Floating-point
 * numbers go through charconv, which ignores the locale, so the decimal separator is the same on
 * every machine. When a FromText returns false, `out` keeps its earlier value.
 */
#include <algorithm>
#include <cctype>
#include <charconv>

#include "game/foundations/save_codec.h"

namespace game {
namespace {

template <class N>
std::string ShortestText(N v) {
    // Ample for the shortest form of a double, which needs at most 24 characters.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

template <class N>
bool ParseNumber(std::string_view text, N& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // from_chars accepts neither leading white space nor a plus sign, so both are stripped first:
    // " +12 " reads as 12.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    N value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12abc" is refused, and so is "3.5" for an int. A number too
    // large for the type is refused through `ec`.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace

namespace save_text {

std::string ToText(const std::string& v) {
    return v;
}
std::string ToText(int v) {
    return std::to_string(v);
}
std::string ToText(float v) {
    return ShortestText(v);
}
std::string ToText(double v) {
    return ShortestText(v);
}
std::string ToText(bool v) {
    return v ? "True" : "False";
}
std::string ToText(platform::DateTime v) {
    return v.ToText();
}

bool FromText(std::string_view text, std::string& out) {
    out = text;
    return true;
}
bool FromText(std::string_view text, int& out) {
    return ParseNumber(text, out);
}
bool FromText(std::string_view text, float& out) {
    return ParseNumber(text, out);
}
bool FromText(std::string_view text, double& out) {
    return ParseNumber(text, out);
}
// Any letter case is accepted, so "True" and "TRUE" both read as true, but surrounding spaces are
// not trimmed and "1" is refused.
bool FromText(std::string_view text, bool& out) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower != "true" && lower != "false") return false;
    out = lower == "true";
    return true;
}
bool FromText(std::string_view text, platform::DateTime& out) {
    const auto parsed = platform::DateTime::Parse(text);
    if (parsed) out = *parsed;
    return parsed.has_value();
}

}  // namespace save_text

}  // namespace game
