#include "game/rewards/tvl_manager.h"

#include "game/core/game_manager_link.h"
#include "game/core/save_manager.h"

namespace game {

SaveManager* TVLManager::Saves() {
    if (!saveManager) saveManager = SaveManager::Instance();
    return saveManager.Get();
}

game::PlayerSave& TVLManager::PlayerSave() {
    return Saves()->PlayerSave();
}

bool TVLManager::IsTvlExpired() const {
    return GameManagerLink::CurrTime() > expirationDate;
}

void TVLManager::CheckSavedTVL() {
    if (savedTVL == 0 || !IsTvlExpired()) return;
    savedTVL.Set(0);
    PlayerSave().savedTVL = 0;
    Saves()->SavePlayerData(false);
    engine::Log::Info("Expired TVL");
}

// The wheel's daily TVL counter starts again on the calendar day after the day its cap was
// reached.
bool TVLManager::DailyWheelResetDue(const game::PlayerSave& playerData) const {
    const auto capDay = platform::DateTime::Parse(playerData.hitWheelCapDate);
    return capDay && capDay->Date().AddDays(1) == GameManagerLink::CurrTime().Date();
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
    if (DailyWheelResetDue(playerData)) {
        PlayerSave().dailyWheelClaimed = 0;
        CheckSavedTVL();
    }
    Saves()->SavePlayerData(true);
    skipCheck = false;
}

}  // namespace game
