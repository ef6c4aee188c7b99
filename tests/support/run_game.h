#pragma once
// Runs the galerun executable as a user would and collects its exit code and output.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testing_support {

struct GameRunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

inline GameRunResult RunGameExecutable(const std::string& executable, const std::string& args) {
    const std::string command = executable + " " + args + " 2>&1";
    GameRunResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testing_support
