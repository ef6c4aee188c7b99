#include "game/spinwheel/spin_wheel_manager.h"

#include "game/core/game_manager_link.h"
#include "game/core/save_manager.h"

namespace game {

SaveManager* SpinWheelManager::Saves() {
    if (!saveManager) saveManager = SaveManager::Instance();
    return saveManager.Get();
}

game::PlayerSave& SpinWheelManager::PlayerSave() {
    return Saves()->PlayerSave();
}

bool SpinWheelManager::HasSpin() {
    return PlayerSave().spins > 0;
}
bool SpinWheelManager::UnderSpinSoftCap() {
    return PlayerSave().spins < spinSoftCap;
}

void SpinWheelManager::Start() {
    BaseManager::Start();
    Saves();
}

void SpinWheelManager::AddSpin(int delta, bool useSoftCap, bool saveSpins) {
    if (useSoftCap && !UnderSpinSoftCap()) return;
    PlayerSave().spins += delta;
    if (UnderSpinSoftCap()) lastSpinTime = GameManagerLink::CurrTime().AddSeconds(spinTimer * 60.0);
    if (saveSpins) Saves()->SavePlayerData(false);
    OnSpinsUpdated.Raise();
}

void SpinWheelManager::LoadSavedData(const game::PlayerSave& playerData) {
    const auto parsed = platform::DateTime::Parse(playerData.lastSpin);
    if (!parsed) {
        engine::Log::Error("Unable to parse saved last spin time");
        return;
    }
    lastSpinTime = *parsed;
    if (lastSpinTime.Year() == 1 || !UnderSpinSoftCap()) return;  // never spun, or full
    double elapsed = GameManagerLink::CurrTime().SecondsSince(lastSpinTime) / 60.0;
    // One spin per whole interval after the first; the rest of the interval is dropped.
    while (elapsed > spinTimer) {
        if (!UnderSpinSoftCap()) return;
        AddSpin(1, false, false);
        if (UnderSpinSoftCap()) {
            lastSpinTime = GameManagerLink::CurrTime();
            PlayerSave().lastSpin = lastSpinTime.ToText();
        }
        elapsed -= spinTimer;
    }
}

}  // namespace game
