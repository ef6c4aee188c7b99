/*
 * Forwards each static call to a function held in one shared link object, checking first that it
 * is set, because calling an empty std::function throws.
 */
#include "game/core/game_manager_link.h"

namespace game {

GameManagerLink& GameManagerLink::Get() {
    static GameManagerLink link;
    return link;
}

platform::DateTime GameManagerLink::ServerTimeStart() {
    const auto& f = Get().serverTimeStart;
    return f ? f() : platform::DateTime::MinValue();
}

platform::DateTime GameManagerLink::CurrTime() {
    const auto& f = Get().currTime;
    return f ? f() : platform::DateTime::MinValue();
}

engine::SpriteRef GameManagerLink::GetIcon(const std::string& iconId) {
    const auto& f = Get().getIcon;
    return f ? f(iconId) : engine::SpriteRef{};
}

}  // namespace game
