// CPU of the main menu in the real window against a bare SDL window of the same size and
// renderer that draws the same rectangles (the menu's draw items, filled) at the same rate.
// Two cases: the menu as it is, with its idle motion (clouds drift, the player bobs), and the
// menu at rest (its tweens stopped), against the bare window drawing once and then only
// reading its events. Needs a display (run it under xvfb-run); prints its figures instead of
// timing assertions.
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/window_idle_bench [seconds]
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "engine/draw_list.h"
#include "engine/tween_animation.h"
#include "engine/window.h"
#include "platform/http.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kWarmSeconds = 6;    // the boot, the loading screen and the menu's entrance
constexpr double kSettleSeconds = 1;  // the last tween frames after they are stopped

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of the process's threads by kind: the game's own thread, the sound thread, the
// GL driver's rasterizer threads and the rest (the stand-in services, the network).
using ThreadCpu = std::map<std::string, double>;

ThreadCpu CpuByThread() {
    ThreadCpu out;
    const long tick = sysconf(_SC_CLK_TCK);
    const std::string self = std::to_string(::getpid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stod(field);
            if (i == 15) stime = std::stod(field);
        }
        const std::string kind = task.path().filename() == self   ? "game"
                                 : name.rfind("SDLAudio", 0) == 0 ? "sound"
                                 : name.rfind("llvmpipe", 0) == 0 ? "rasterizer"
                                                                  : "other";
        out[kind] += (utime + stime) / static_cast<double>(tick);
    }
    return out;
}

struct Stretch {
    double cpu = 0;
    long frames = 0;  ///< frames drawn
    ThreadCpu threads;
};

struct MenuFigures {
    Stretch moving, resting;
    std::vector<SDL_Rect> rects;  ///< the menu's draw items, window pixels y down
    std::vector<SDL_Color> colors;
};

// Reads the process's CPU and the window's frames at the edges of the measured stretches and
// stops the menu's tweens between them, on the game's own thread.
class Stages : public engine::EngineSystem {
public:
    Stages(double seconds, MenuFigures& out) : seconds_(seconds), out_(out) {}
    void BeginFrame(engine::Engine& e) override {
        const double t = e.GetTime().unscaledTime;
        auto* window = e.GetSystem<engine::Window>();
        const long frames = window ? window->FramesDrawn() : 0;
        const double edges[] = {kWarmSeconds, kWarmSeconds + seconds_,
                                kWarmSeconds + seconds_ + kSettleSeconds,
                                kWarmSeconds + 2 * seconds_ + kSettleSeconds};
        if (stage_ >= 4 || t < edges[stage_]) return;
        const double cpu = ProcessCpuSeconds();
        const ThreadCpu threads = CpuByThread();
        auto since = [&] {
            ThreadCpu d = threads;
            for (auto& [kind, v] : d) v -= threads0_[kind];
            return d;
        };
        switch (stage_) {
            case 0:
            case 2:
                cpu0_ = cpu;
                frames0_ = frames;
                threads0_ = threads;
                break;
            case 1:
                out_.moving = {cpu - cpu0_, frames - frames0_, since()};
                Rectangles(e);
                for (auto* tween : e.FindObjectsOfType<engine::TweenAnimation>()) tween->Stop();
                break;
            case 3:
                out_.resting = {cpu - cpu0_, frames - frames0_, since()};
                break;
        }
        ++stage_;
    }

private:
    void Rectangles(engine::Engine& e) {
        const glm::ivec2 canvas = e.ScreenSize();
        for (const engine::DrawItem& item : engine::BuildDrawList(e)) {
            const engine::ScreenRect b = item.kind == engine::DrawItem::Kind::Clear
                                             ? engine::ScreenRect{{0, 0}, glm::vec2(canvas)}
                                             : item.Bounds();
            out_.rects.push_back({static_cast<int>(b.min.x),
                                  static_cast<int>(static_cast<float>(canvas.y) - b.Max().y),
                                  static_cast<int>(b.size.x), static_cast<int>(b.size.y)});
            auto ch = [](float v) { return static_cast<Uint8>(std::lround(v * 255)); };
            out_.colors.push_back(
                {ch(item.color.r), ch(item.color.g), ch(item.color.b), ch(item.color.a)});
        }
    }

    double seconds_;
    MenuFigures& out_;
    int stage_ = 0;
    double cpu0_ = 0;
    long frames0_ = 0;
    ThreadCpu threads0_;
};

MenuFigures Menu(double seconds, const std::filesystem::path& data) {
    app::Options options;
    options.seconds = kWarmSeconds + 2 * seconds + kSettleSeconds + 0.5;
    options.dataDir = data.string();
    options.seed = 1;
    options.seedGiven = true;
    app::GameApp game(options, app::Config{});
    MenuFigures figures;
    if (!game.Init()) return figures;
    game.GetEngine().AddSystem(std::make_unique<Stages>(seconds, figures));
    game.Run();
    return figures;
}

// A bare SDL window like the game's, drawing the rectangles every frame for `seconds`, then
// drawing them once and only reading its events for as long.
std::pair<Stretch, Stretch> BareWindow(double seconds, const MenuFigures& menu) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                     960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderSetLogicalSize(r, 1080, 1920);
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto stretch = [&](bool everyFrame) {
        Stretch s;
        auto next = Clock::now();
        const auto end = next + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(seconds));
        const double cpuStart = ProcessCpuSeconds();
        bool drawn = false;
        while (Clock::now() < end) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            if (everyFrame || !drawn) {
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
                for (size_t i = 0; i < menu.rects.size(); ++i) {
                    const SDL_Color c = menu.colors[i];
                    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                    SDL_RenderFillRect(r, &menu.rects[i]);
                }
                SDL_RenderPresent(r);
                drawn = true;
                ++s.frames;
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
        s.cpu = ProcessCpuSeconds() - cpuStart;
        return s;
    };
    const Stretch moving = stretch(true);
    const Stretch resting = stretch(false);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return {moving, resting};
}

void Print(const char* what, const Stretch& menu, const Stretch& bare, double seconds) {
    std::printf("%s: menu %.3f s CPU, %ld frames drawn; bare window %.3f s CPU, %ld frames", what,
                menu.cpu, menu.frames, bare.cpu, bare.frames);
    std::printf(" (over %.1f s); ratio %.2f\n", seconds, bare.cpu > 0 ? menu.cpu / bare.cpu : 0.0);
    std::printf("  the menu's threads:");
    for (const auto& [kind, v] : menu.threads) std::printf(" %s %.3f s", kind.c_str(), v);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    platform::HttpGlobalInit();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto data = std::filesystem::temp_directory_path() /
                      ("galerun_idle_bench_" + std::to_string(::getpid()));
    const MenuFigures menu = Menu(seconds, data);
    std::filesystem::remove_all(data);
    if (menu.rects.empty()) {
        std::fprintf(stderr, "the game did not reach its menu\n");
        return 1;
    }
    const auto [moving, resting] = BareWindow(seconds, menu);
    std::printf("%zu draw items\n", menu.rects.size());
    Print("idle motion", menu.moving, moving, seconds);
    Print("at rest", menu.resting, resting, seconds);
    return 0;
}
