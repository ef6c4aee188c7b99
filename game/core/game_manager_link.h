#pragma once
// What the save store and the economy ask of the game manager: its server start time, its
// reference clock and its icon lookup. The game manager owns all three and connects them here
// when it wakes, so that these subsystems do not depend on its header. Until it is connected,
// both clocks read the minimum date-time (as the game manager's own do before the server time
// has arrived) and no icon is found.
#include <functional>
#include <string>

#include "engine/prefab.h"
#include "platform/date_time.h"

namespace game {

struct GameManagerLink {
    std::function<platform::DateTime()> serverTimeStart;
    std::function<platform::DateTime()> currTime;
    std::function<engine::SpriteRef(const std::string& iconId)> getIcon;

    static GameManagerLink& Get();
    static platform::DateTime ServerTimeStart();
    static platform::DateTime CurrTime();
    static engine::SpriteRef GetIcon(const std::string& iconId);
};

}  // namespace game
