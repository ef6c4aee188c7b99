#pragma once
// The main bottom banner while a screen is open: requested when the screen starts (or, bound
// to an object, whenever that object becomes active), gone when it closes, with the screen's
// buttons held back for a moment after each request so a tap meant for them does not land on
// a banner that has just come up.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"

namespace game {

/// When a banner view lets its banner go.
enum class AdBannerHide { None = 0, Time = 1, SceneEnd = 2, ObjectState = 3 };
/// Which SDK's banner a view drives.
enum class AdProvider { MainSdk = 0, NativeSdk = 1 };

class AdBannerController : public engine::Component {
public:
    float adShowDelay = 0;
    float buttonShowDelay = 0.5f;
    AdBannerHide hideOption = AdBannerHide::SceneEnd;
    AdProvider provider = AdProvider::MainSdk;
    std::vector<engine::Ref<engine::Button>> buttonsToDelay;

    static void Register(engine::Registry& r);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void StartButtonDelay();
    engine::Routine ButtonDelayCR();
    void ShowButtons(bool shown);

    engine::RoutineId buttonDelay_ = 0;
};

}  // namespace game
