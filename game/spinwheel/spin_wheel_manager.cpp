#include "game/spinwheel/spin_wheel_manager.h"

#include "engine/reflect.h"
#include "game/core/reference_clock.h"
#include "game/core/save_manager.h"

namespace game {

void SpinWheelManager::Register(engine::Registry& r) {
    engine::RegisterComponent<SpinWheelManager>(r, "SpinWheelManager")
        .Field("startingSpinCount", &SpinWheelManager::startingSpinCount)
        .Field("spinSoftCap", &SpinWheelManager::spinSoftCap)
        .Field("spinTimer", &SpinWheelManager::spinTimer);
}

game::PlayerSave& SpinWheelManager::PlayerSave() {
    return PlayerRecordOf(saveManager);
}

bool SpinWheelManager::HasSpin() {
    return PlayerSave().spins > 0;
}
bool SpinWheelManager::UnderSpinSoftCap() {
    return PlayerSave().spins < spinSoftCap;
}

void SpinWheelManager::Start() {
    BaseManager::Start();
    saveManager.Get();
}

void SpinWheelManager::AddSpin(int delta, bool useSoftCap, bool saveSpins) {
    if (useSoftCap && !UnderSpinSoftCap()) return;
    PlayerSave().spins += delta;
    if (UnderSpinSoftCap())
        lastSpinTime = ReferenceClock::Get().CurrTime().AddSeconds(spinTimer * 60.0);
    if (saveSpins) {
        if (SaveManager* saves = saveManager.Get()) saves->SavePlayerData(false);
    }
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
    double elapsed = ReferenceClock::Get().CurrTime().SecondsSince(lastSpinTime) / 60.0;
    // One spin per whole interval after the first; the rest of the interval is dropped.
    while (elapsed > spinTimer) {
        if (!UnderSpinSoftCap()) return;
        AddSpin(1, false, false);
        if (UnderSpinSoftCap()) {
            lastSpinTime = ReferenceClock::Get().CurrTime();
            PlayerSave().lastSpin = lastSpinTime.ToText();
        }
        elapsed -= spinTimer;
    }
}

}  // namespace game
