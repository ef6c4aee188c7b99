#pragma once
// The loading screen's progress text and bar, the rotating busy indicator, and the restart.
#include <string>

#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

/// Opening the loading screen starts the boot load; the text and the bar follow its progress.
class LoadingScreenController : public engine::Component {
public:
    engine::Ref<engine::Text> loadingProg;
    engine::Ref<engine::Image> loadingBar;  ///< filled to the progress; may be absent

    void OnEnable() override;
    void UpdateText(float progress);

    static void Register(engine::Registry& r);
};

class LoadingSpinner : public engine::Component {
public:
    engine::Ref<engine::Image> spinImage;
    engine::Ref<engine::Text> loadingText;
    float spinSpeed = 150;  ///< degrees per second
    std::string loadText = "Loading...";

    void Start() override;
    void Update() override;

    static void Register(engine::Registry& r);
};

/// Reloads the boot scene as the only scene: the app starts over.
class RestartGame : public engine::Component {
public:
    void Start() override;

    static void Register(engine::Registry& r);
};

}  // namespace game
