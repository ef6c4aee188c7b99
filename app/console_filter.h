#pragma once
// What the terminal leaves out of the log unless asked (--verbose): chatter a player at the
// console has no use for. The log file keeps every line.
#include <string_view>

#include "engine/log.h"

namespace app {

/// True for an information line that is a raw value from a service (a server table's JSON, a
/// partner answer, the bare "1" of the version gate), a cloud save's "Saved user" line or the
/// vibration stand-in's "Device vibrates". Warnings and errors always show.
bool IsConsoleChatter(engine::LogLevel level, std::string_view line);

}  // namespace app
