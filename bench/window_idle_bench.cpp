// CPU and resident memory of the main menu in the real window against a bare SDL window of the
// same size and renderer that draws the same rectangles (the menu's draw items, filled) at the
// same rate and plays the same music through the same synthesiser. Two cases: the menu as it
// is, with its idle motion (clouds drift, the player bobs), and the menu at rest (its tweens
// stopped), against the bare window drawing once and then only reading its events. Each side
// runs in a process of its own, so each one's memory is its own. Needs a display (run it under
// xvfb-run); prints its figures instead of timing assertions.
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/window_idle_bench [seconds]
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "engine/core/draw_list.h"
#include "engine/core/window.h"
#include "engine/tweens/tween_animation.h"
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

// Resident memory of the process now, in MB.
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

struct Stretch {
    double cpu = 0;
    long frames = 0;        ///< frames drawn
    double residentMb = 0;  ///< at the stretch's end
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
                out_.moving = {cpu - cpu0_, frames - frames0_, ResidentMb(), since()};
                Rectangles(e);
                for (auto* tween : e.FindObjectsOfType<engine::TweenAnimation>()) tween->Stop();
                break;
            case 3:
                out_.resting = {cpu - cpu0_, frames - frames0_, ResidentMb(), since()};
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

// The menu's music as the game plays it: the same mixer format, soundfont and piece.
Mix_Music* PlayMenuMusic() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
        return nullptr;
    Mix_SetSoundFonts("/usr/share/sounds/sf2/TimGM6mb.sf2");
    Mix_Init(MIX_INIT_MID);
    Mix_Music* music = Mix_LoadMUS(GALERUN_ASSETS_DIR "/music/menuTheme.mid");
    if (music) Mix_PlayMusic(music, -1);
    return music;
}

// A bare SDL window like the game's, playing the menu's music, drawing the rectangles every
// frame for `seconds`, then drawing them once and only reading its events for as long.
std::pair<Stretch, Stretch> BareWindow(double seconds, const MenuFigures& menu) {
    Mix_Music* music = PlayMenuMusic();
    if (!music) std::fprintf(stderr, "the bare window plays no music: %s\n", Mix_GetError());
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
        s.residentMb = ResidentMb();
        return s;
    };
    const Stretch moving = stretch(true);
    const Stretch resting = stretch(false);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (music) Mix_FreeMusic(music);
    Mix_CloseAudio();
    return {moving, resting};
}

void Print(const char* what, const Stretch& menu, const Stretch& bare, double seconds) {
    std::printf("%s: menu %.3f s CPU, %ld frames drawn; bare window %.3f s CPU, %ld frames", what,
                menu.cpu, menu.frames, bare.cpu, bare.frames);
    std::printf(" (over %.1f s); ratio %.2f\n", seconds, bare.cpu > 0 ? menu.cpu / bare.cpu : 0.0);
    std::printf("  resident memory: menu %.1f MB, bare window %.1f MB; ratio %.2f\n",
                menu.residentMb, bare.residentMb,
                bare.residentMb > 0 ? menu.residentMb / bare.residentMb : 0.0);
    std::printf("  the menu's threads:");
    for (const auto& [kind, v] : menu.threads) std::printf(" %s %.3f s", kind.c_str(), v);
    std::printf("\n");
}

// Each side runs in a child process and sends its figures back through a pipe as text.
void Send(FILE* out, const Stretch& s) {
    std::fprintf(out, "%.6f %ld %.3f %zu\n", s.cpu, s.frames, s.residentMb, s.threads.size());
    for (const auto& [kind, v] : s.threads) std::fprintf(out, "%s %.6f\n", kind.c_str(), v);
}

bool Receive(FILE* in, Stretch& s) {
    size_t kinds = 0;
    if (std::fscanf(in, "%lf %ld %lf %zu", &s.cpu, &s.frames, &s.residentMb, &kinds) != 4)
        return false;
    for (size_t i = 0; i < kinds; ++i) {
        char kind[64];
        double v = 0;
        if (std::fscanf(in, "%63s %lf", kind, &v) != 2) return false;
        s.threads[kind] = v;
    }
    return true;
}

template <class Side>
bool RunApart(Side&& side, const std::function<bool(FILE*)>& receive) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        FILE* out = fdopen(fds[1], "w");
        side(out);
        std::fclose(out);
        std::_Exit(0);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    const bool ok = receive(in);
    std::fclose(in);
    waitpid(child, nullptr, 0);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    MenuFigures menu;
    const bool menuRan = RunApart(
        [&](FILE* out) {
            platform::HttpGlobalInit();
            const auto data = std::filesystem::temp_directory_path() /
                              ("galerun_idle_bench_" + std::to_string(::getpid()));
            const MenuFigures figures = Menu(seconds, data);
            std::filesystem::remove_all(data);
            std::fprintf(out, "%zu\n", figures.rects.size());
            for (size_t i = 0; i < figures.rects.size(); ++i) {
                const SDL_Rect& r = figures.rects[i];
                const SDL_Color& c = figures.colors[i];
                std::fprintf(out, "%d %d %d %d %d %d %d %d\n", r.x, r.y, r.w, r.h, c.r, c.g, c.b,
                             c.a);
            }
            Send(out, figures.moving);
            Send(out, figures.resting);
        },
        [&](FILE* in) {
            size_t count = 0;
            if (std::fscanf(in, "%zu", &count) != 1) return false;
            for (size_t i = 0; i < count; ++i) {
                SDL_Rect r;
                int c[4];
                if (std::fscanf(in, "%d %d %d %d %d %d %d %d", &r.x, &r.y, &r.w, &r.h, &c[0], &c[1],
                                &c[2], &c[3]) != 8)
                    return false;
                menu.rects.push_back(r);
                menu.colors.push_back({static_cast<Uint8>(c[0]), static_cast<Uint8>(c[1]),
                                       static_cast<Uint8>(c[2]), static_cast<Uint8>(c[3])});
            }
            return Receive(in, menu.moving) && Receive(in, menu.resting);
        });
    if (!menuRan || menu.rects.empty()) {
        std::fprintf(stderr, "the game did not reach its menu\n");
        return 1;
    }
    Stretch moving, resting;
    const bool bareRan = RunApart(
        [&](FILE* out) {
            const auto [m, r] = BareWindow(seconds, menu);
            Send(out, m);
            Send(out, r);
        },
        [&](FILE* in) { return Receive(in, moving) && Receive(in, resting); });
    if (!bareRan) {
        std::fprintf(stderr, "the bare window did not run\n");
        return 1;
    }
    std::printf("%zu draw items\n", menu.rects.size());
    Print("idle motion", menu.moving, moving, seconds);
    Print("at rest", menu.resting, resting, seconds);
    return 0;
}
