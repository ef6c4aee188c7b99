// CPU of the idle main menu in the real window against a bare SDL window that draws as many
// rectangles at the same rate: what the engine costs when nothing on screen changes. Needs a
// display (run it under xvfb-run); prints its figures instead of timing assertions.
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/window_idle_bench [seconds]
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/game_app.h"
#include "engine/draw_list.h"
#include "platform/http.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kWarmSeconds = 6;  // the boot, the loading screen and the menu's entrance

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Measure {
    double cpu = 0;
    int items = 0;
};

// The game, booted to its menu and left alone; CPU is read over the idle stretch only.
Measure IdleMenu(double seconds, const std::filesystem::path& data) {
    app::Options options;
    options.seconds = kWarmSeconds + seconds + 0.5;
    options.dataDir = data.string();
    options.seed = 1;
    options.seedGiven = true;
    app::GameApp game(options, app::Config{});
    Measure m;
    if (!game.Init()) return m;
    game.GetEngine().onBeforeQuit.Subscribe(
        [&] { m.items = static_cast<int>(engine::BuildDrawList(game.GetEngine()).size()); });
    double cpuStart = 0, cpuEnd = 0;
    std::thread watch([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(kWarmSeconds));
        cpuStart = ProcessCpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        cpuEnd = ProcessCpuSeconds();
    });
    game.Run();
    watch.join();
    m.cpu = cpuEnd - cpuStart;
    return m;
}

// A bare SDL window of the same size and renderer drawing `items` rectangles every frame.
double BareWindow(double seconds, int items) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                     960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    SDL_RenderSetLogicalSize(r, 1080, 1920);
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto next = Clock::now();
    const auto end =
        next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const double cpuStart = ProcessCpuSeconds();
    while (Clock::now() < end) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 0x7E, 0xC8, 0xE3, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < items; ++i) {
            const SDL_Rect rect{40 + (i % 5) * 200, 100 + (i / 5) * 150, 180, 120};
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(40 * i), 190, 90, 255);
            SDL_RenderFillRect(r, &rect);
        }
        SDL_RenderPresent(r);
        next += period;
        std::this_thread::sleep_until(next);
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return cpu;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    platform::HttpGlobalInit();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto data = std::filesystem::temp_directory_path() /
                      ("galerun_idle_bench_" + std::to_string(::getpid()));
    const Measure menu = IdleMenu(seconds, data);
    std::filesystem::remove_all(data);
    if (menu.items == 0) {
        std::fprintf(stderr, "the game did not reach its menu\n");
        return 1;
    }
    const double bare = BareWindow(seconds, menu.items);
    std::printf("idle menu: %.3f s CPU over %.1f s (%d draw items)\n", menu.cpu, seconds,
                menu.items);
    std::printf("bare SDL window, %d rectangles: %.3f s CPU\n", menu.items, bare);
    std::printf("ratio: %.2f\n", bare > 0 ? menu.cpu / bare : 0.0);
    return 0;
}
