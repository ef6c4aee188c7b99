#pragma once
// The small popups' controllers: the rating request, the message popup and the
// no-connection / update-required popup.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
enum class AppState : int32_t;

/// The player's last answer to the rating request, kept in the save file "rateState".
enum class RateState : int32_t { Rated = 0, Later = 1, Never = 2 };

class RatingController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    /// Bound to the popup's buttons: 0 rate now (opens the store page), 1 later, 2 never.
    void RateGame(int rateState);
};

class MessagePopupController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::Image> iconImage;

    /// Shows the game manager's message as it starts, and again whenever that message is
    /// replaced while the popup is open (a later SetMsgPopup does not change it).
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void ShowMessage();

    engine::SpriteRef authoredIcon_;  ///< what the "default" icon id shows
    glm::quat authoredIconRotation_{1, 0, 0, 0};
};

class NoConnectController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<engine::SceneObject> noConnectDisplay;
    engine::Ref<engine::SceneObject> forceUpdateDisplay;
    ManagerRef<GameManager> gameManager;

    bool IsTargetState(AppState currState);
    void GoToStore();

    void Start() override;
};

}  // namespace game
