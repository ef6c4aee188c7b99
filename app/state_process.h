#pragma once
// The process's own part of the state dump.
#include "platform/json.h"

namespace app {

/// `mappedLibraries`: the file names of the shared libraries the process has mapped, sorted
/// (a headless run maps none of the window's, sound's, font's or image's libraries).
void DescribeProcess(platform::Json& state);

}  // namespace app
