// Headless start-up to the first frame: the game process from exec until its first frame has
// run, against the same executable returning at the top of main (a hello-world linked the
// same way, which shows what loading the program and its libraries costs alone). Each is
// started afresh many times; prints wall and CPU per start, and the shared libraries the
// game's process has mapped by then.
//
//   build/bin/startup_bench [starts]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/state_process.h"

namespace {

namespace fs = std::filesystem;

// The probe: boots the headless game to its first frame, then leaves without tearing down.
int GameToFirstFrame(const char* dataDir, bool printLibraries) {
    app::Options options;
    options.headless = true;
    options.dataDir = dataDir;
    options.seed = 1;
    options.seedGiven = true;
    app::GameApp game(options, app::Config{});
    if (!game.Init()) return 1;
    game.GetEngine().Step(1.0f / 60.0f);
    if (printLibraries) {
        platform::Json state;
        app::DescribeProcess(state);
        std::printf("%zu shared libraries mapped at the first frame\n",
                    state["mappedLibraries"].size());
        std::fflush(stdout);
    }
    std::_Exit(0);
}

struct Figures {
    double wallMs = 0, cpuMs = 0, bestWallMs = 1e30;
};

Figures Measure(const std::vector<std::string>& args, int starts) {
    Figures f;
    for (int i = 0; i < starts; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
                std::_Exit(127);
            execv(argv[0], argv.data());
            std::_Exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", args[1].c_str());
            std::exit(1);
        }
        f.wallMs += wall;
        f.bestWallMs = std::min(f.bestWallMs, wall);
        f.cpuMs += (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3);
    }
    f.wallMs /= starts;
    f.cpuMs /= starts;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--probe-hello") == 0) return 0;
    if (argc >= 3 && std::strcmp(argv[1], "--probe-game") == 0)
        return GameToFirstFrame(argv[2], argc >= 4);
    const int starts = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path data =
        fs::temp_directory_path() / ("galerun_startup_" + std::to_string(getpid()));
    fs::create_directories(data);
    // Once to create the player and print the libraries; the starts measured find the saves.
    if (Measure({self, "--probe-game", data.string()}, 1).wallMs <= 0) return 1;
    std::fflush(stdout);
    if (pid_t pid = fork(); pid == 0) {
        execl(self.c_str(), self.c_str(), "--probe-game", data.c_str(), "print", nullptr);
        std::_Exit(127);
    } else {
        waitpid(pid, nullptr, 0);
    }
    const Figures hello = Measure({self, "--probe-hello"}, starts);
    const Figures game = Measure({self, "--probe-game", data.string()}, starts);
    std::printf("%d starts each\n", starts);
    std::printf("hello-world, same linking: wall %.2f ms (best %.2f), CPU %.2f ms\n", hello.wallMs,
                hello.bestWallMs, hello.cpuMs);
    std::printf("headless game, first frame: wall %.2f ms (best %.2f), CPU %.2f ms\n", game.wallMs,
                game.bestWallMs, game.cpuMs);
    std::printf("ratio (wall): %.2f\n", game.wallMs / hello.wallMs);
    fs::remove_all(data);
    return 0;
}
