/*
 * Fills two read-outs once, at Start, and does not follow later changes: a login made while the
 * panel is open leaves the account text as it was.
 */
#include "game/ui/debug_display_func.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/rewards/tvl_manager.h"

namespace game {

void DebugDisplayFunc::Register(engine::Registry& r) {
    engine::RegisterComponent<DebugDisplayFunc>(r, "DebugDisplayFunc")
        .Field("screenDetails", &DebugDisplayFunc::screenDetails)
        .Field("tvlID", &DebugDisplayFunc::tvlID);
}

void DebugDisplayFunc::Start() {
    if (engine::Text* details = screenDetails.Get()) {
        const engine::DisplayInfo& display = engine::Engine::Current().Display();
        details->SetText(fmt::format("W:{} H:{} DPI:{}", display.pixels.x, display.pixels.y,
                                     static_cast<int>(std::lround(display.dpi))));
    }
    // The manager is checked for null before LoggedIn is asked, and AccountID is dereferenced only
    // behind both; in every other case the text reads "none".
    if (engine::Text* id = tvlID.Get()) {
        const TVLManager* tvl = TVLManager::Instance();
        id->SetText(tvl && tvl->LoggedIn() ? tvl->AccountID()->id : "none");
    }
}

}  // namespace game
