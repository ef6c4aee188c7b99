#pragma once
// The settings screen: the sound, music and vibration switches, the version line and the
// terms and privacy links. The game is paused and the player's input is off while it is open;
// every way out of it (its close button, the back key, a plain scene close) gives both back.
#include <string>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class Toggler;

class SettingsController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<Toggler> sfxToggle;
    engine::Ref<Toggler> musicToggle;
    engine::Ref<Toggler> vibrateToggle;
    engine::Ref<engine::Text> versionText;
    std::string tosLink;
    std::string ppLink;
    ManagerRef<GameManager> gameManager;

    /// The links the screen opens unless its scene names others; the app sets them from its
    /// configuration.
    static inline std::string defaultTosLink = "https://galerun.example/terms";
    static inline std::string defaultPpLink = "https://galerun.example/privacy";

    /// Bound to the close button (and the back key through it).
    void CloseSettings();
    void OpenToS();
    void OpenPrivacy();
    void ToggleSFX(int newVal);
    void ToggleMusic(int newVal);
    void ToggleVibrate(int newVal);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void SetPlayerInput(bool active);
    bool inputBlocked_ = false;  // player input is ours to give back
};

}  // namespace game
