/*
 * Lists the process's shared libraries by scanning the Linux memory map.
 */
#include "app/state_process.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace app {

void DescribeProcess(platform::Json& state) {
    // A library usually has several mappings, one line each; the set keeps one name.
    std::set<std::string> libraries;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string name = std::filesystem::path(line.substr(slash)).filename().string();
        // Matches anywhere in the name, so versioned files such as libm.so.6 count too.
        if (name.find(".so") != std::string::npos) libraries.insert(name);
    }
    state["mappedLibraries"] = libraries;
}

}  // namespace app
