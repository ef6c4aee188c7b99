#include "app/console_filter.h"

#include <array>

#include "platform/json.h"

namespace app {
namespace {

constexpr std::array<std::string_view, 3> kChatter = {"Saved user", "Saved user inventory",
                                                      "Device vibrates"};

}  // namespace

bool IsConsoleChatter(engine::LogLevel level, std::string_view line) {
    if (level != engine::LogLevel::Info || line.empty()) return false;
    for (std::string_view chatter : kChatter) {
        if (line == chatter) return true;
    }
    // A line that is a whole JSON value (or the start of an object or a list, cut at the log's
    // line length) is a service's answer passed through.
    return line.front() == '{' || line.front() == '[' || platform::ParseJson(line).has_value();
}

}  // namespace app
