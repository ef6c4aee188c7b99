/*
 * Dumps the time scale, the stored option switches and the saved rating answer.
 */
#include "app/state_settings.h"

#include "game/core/save_manager.h"

namespace app {

void DescribeSettings(engine::Engine& engine, platform::Json& state) {
    state["timeScale"] = engine.GetTime().timeScale;
    const engine::SettingsStore& settings = engine.Settings();
    platform::Json values = platform::Json::object();
    for (const char* key : {"SFX", "Music", "Vibrate"}) values[key] = settings.GetInt(key, 1);
    state["settings"] = values;
    // The file check comes first so that an answer never saved shows as null and cannot be
    // mistaken for a stored number.
    state["rateState"] = game::SaveManager::HasFile("rateState")
                             ? platform::Json(game::SaveManager::LoadFile<int>("rateState", false))
                             : platform::Json();
}

}  // namespace app
