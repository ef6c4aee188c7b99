#include "game/rewards/tvl_manager.h"

#include "engine/reflect.h"
#include "game/core/reference_clock.h"
#include "game/core/save_manager.h"

namespace game {

void TVLManager::Register(engine::Registry& r) {
    engine::RegisterComponent<TVLManager>(r, "TVLManager");
}

game::PlayerSave& TVLManager::PlayerSave() {
    return PlayerRecordOf(saveManager);
}

bool TVLManager::IsTvlExpired() const {
    return ReferenceClock::Get().CurrTime() > expirationDate;
}

void TVLManager::CheckSavedTVL() {
    if (savedTVL == 0 || !IsTvlExpired()) return;
    savedTVL.Set(0);
    PlayerSave().savedTVL = 0;
    if (SaveManager* saves = saveManager.Get()) saves->SavePlayerData(false);
    engine::Log::Info("Expired TVL");
}

// The wheel's daily TVL counter starts again on the calendar day after the day its cap was
// reached.
bool TVLManager::DailyWheelResetDue(const game::PlayerSave& playerData) const {
    const auto capDay = platform::DateTime::Parse(playerData.hitWheelCapDate);
    return capDay && capDay->Date().AddDays(1) == ReferenceClock::Get().CurrTime().Date();
}

void TVLManager::LoadSavedData(const game::PlayerSave& playerData) {
    skipCheck = true;
    if (playerData.claimedAccrued) {
        savedTVL.Set(0);
        PlayerSave().savedTVL = 0;
    } else {
        savedTVL.Set(playerData.savedTVL);
        if (const auto expiry = platform::DateTime::Parse(playerData.accruedExpiry))
            expirationDate = *expiry;
    }
    if (SaveManager* saves = saveManager.Get()) saves->SavePlayerData(true);
    skipCheck = false;
}

void TVLManager::LoadTimedData(const game::PlayerSave& playerData) {
    if (!DailyWheelResetDue(playerData)) return;
    skipCheck = true;
    PlayerSave().dailyWheelClaimed = 0;
    CheckSavedTVL();
    if (SaveManager* saves = saveManager.Get()) saves->SavePlayerData(true);
    skipCheck = false;
}

}  // namespace game
