#pragma once
// A real window over a test world, on SDL's dummy video driver (no display needed), and the
// picture it draws at the next frame.
#include <cstdlib>
#include <string>

#include "engine/internal/sdl_window.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace testing_support {

class TestWindow {
public:
    /// Opens the window over `world`, whose engine then owns it; without a display, Get() is
    /// null and Error() says why.
    explicit TestWindow(TestWorld& world, const engine::WindowConfig& config = {}) : world_(world) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto opened = engine::SdlWindow::Open(world.GetEngine(), config, &error_);
        window_ = opened.get();
        if (opened) world.GetEngine().AddSystem(std::move(opened));
    }

    engine::SdlWindow* Get() const { return window_; }
    engine::SdlWindow* operator->() const { return window_; }
    const std::string& Error() const { return error_; }

    /// Steps one frame and reads what the window drew in it.
    Screenshot Shoot() {
        const auto file = shots_.Path() / ("shot-" + std::to_string(++shotCount_) + ".png");
        window_->RequestScreenshot(file);
        world_.Step();
        return Screenshot(file);
    }

private:
    TestWorld& world_;
    engine::SdlWindow* window_ = nullptr;
    std::string error_;
    TempFolder shots_;
    int shotCount_ = 0;
};

}  // namespace testing_support
