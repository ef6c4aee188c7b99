/*
 * Writes the player's spin count into a text label, once when enabled and again at each
 * OnSpinsUpdated; with no spin manager at that moment it neither listens nor writes.
 */
#include "game/spinwheel/spin_count_display.h"

#include "engine/content/reflect.h"
#include "game/foundations/player_save.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

void SpinCountDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<SpinCountDisplay>(r, "SpinCountDisplay")
        .Field("countText", &SpinCountDisplay::countText);
}

void SpinCountDisplay::OnEnable() {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    if (!spins) return;
    Listen(spins->OnSpinsUpdated, [this] { Refresh(); });
    // The event reports only later changes, so the present count is written here.
    Refresh();
}

void SpinCountDisplay::Refresh() {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    if (engine::Text* label = countText.Get(); label && spins)
        label->SetText(std::to_string(spins->PlayerSave().spins));
}

}  // namespace game
