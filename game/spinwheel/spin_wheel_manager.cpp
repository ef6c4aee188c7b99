/*
 * Keeps the spin count and the free-spin time in the player record, and holds the jackpot rows
 * read from the cloud. Spending, adding and restarting the timer each raise OnSpinsUpdated, which
 * displays use to refresh. lastSpinTime is the working copy of the record's lastSpin text:
 * LoadSavedData fills it, and LoadTimedData measures from it the spins earned while away. Jackpot
 * rows must have arrived through GetJackpotServer before GetJackpot can draw one.
 */
#include "game/spinwheel/spin_wheel_manager.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/foundations/json_record.h"
#include "game/foundations/reference_clock.h"
#include "game/foundations/utilities.h"

namespace game {

void SpinWheelManager::Register(engine::Registry& r) {
    SaveManager::AddRecordOwner<SpinWheelManager>(20);
    engine::RegisterComponent<SpinWheelManager>(r, "SpinWheelManager")
        .Field("startingSpinCount", &SpinWheelManager::startingSpinCount)
        .Field("spinSoftCap", &SpinWheelManager::spinSoftCap)
        .Field("spinsTilAd", &SpinWheelManager::spinsTilAd)
        .Field("tvlWinsTilShowRating", &SpinWheelManager::tvlWinsTilShowRating)
        .Field("spinTimer", &SpinWheelManager::spinTimer)
        .Field("spinIcon", &SpinWheelManager::spinIcon)
        .Field("cheatRewardData", &SpinWheelManager::cheatRewardData)
        .Field("altRewardData", &SpinWheelManager::altRewardData)
        .Field("wheelRewards", &SpinWheelManager::wheelRewards)
        .Field("coinSFX", &SpinWheelManager::coinSFX)
        .Field("jackpotSFX", &SpinWheelManager::jackpotSFX)
        .Field("failedSFX", &SpinWheelManager::failedSFX)
        .Field("cheatReward", &SpinWheelManager::cheatReward);
}

game::PlayerSave& SpinWheelManager::PlayerSave() {
    return PlayerRecordOf(saveManager);
}

void SpinWheelManager::SavePlayer() {
    if (SaveManager* saves = saveManager.Get()) saves->SavePlayerData(false);
}

bool SpinWheelManager::HasSpin() {
    return PlayerSave().spins > 0;
}
// Strictly below: with a cap of 5, a count of 4 can still earn a free spin and a count of 5
// cannot.
bool SpinWheelManager::UnderSpinSoftCap() {
    return PlayerSave().spins < spinSoftCap;
}

void SpinWheelManager::Start() {
    BaseManager::Start();
    saveManager.Get();
    // A rhythm of 0 spins would divide by zero: it means no spin ads.
    if (spinsTilAd == 0 || spinsTilAd < -1)
        engine::Log::Warning("spinsTilAd {0} is not -1 or positive: no ads after spins",
                             spinsTilAd);
}

// Takes a spin from stock and restarts the timer in one step with a single save. SpendSpin and
// StartSpinTimer do the two halves separately, for a spin whose timer starts later.
void SpinWheelManager::UseSpin() {
    // Qualified because inside this class the bare name PlayerSave means the method.
    game::PlayerSave& record = PlayerSave();
    record.spins = std::max(0, record.spins - 1);
    ++spinsThisSession;
    lastSpinTime = ReferenceClock::Get().CurrTime();
    record.lastSpin = lastSpinTime.ToText();
    OnSpinsUpdated.Raise();
    SavePlayer();
}

void SpinWheelManager::SpendSpin(bool fromStock) {
    game::PlayerSave& record = PlayerSave();
    // A spin that is not from stock leaves the count alone but still counts for the session, and
    // so for the rhythm of ads. The count stops at 0.
    if (fromStock) record.spins = std::max(0, record.spins - 1);
    ++spinsThisSession;
    OnSpinsUpdated.Raise();
    SavePlayer();
}

void SpinWheelManager::StartSpinTimer() {
    lastSpinTime = ReferenceClock::Get().CurrTime();
    PlayerSave().lastSpin = lastSpinTime.ToText();
    OnSpinsUpdated.Raise();
    SavePlayer();
}

// The cap is tested before adding, not after: with a cap of 5 and a count of 4, a delta of 3 gives
// 7. Without useSoftCap a full stock grows too.
void SpinWheelManager::AddSpin(int delta, bool useSoftCap, bool saveSpins) {
    if (useSoftCap && !UnderSpinSoftCap()) return;
    PlayerSave().spins += delta;
    if (UnderSpinSoftCap())
        lastSpinTime = ReferenceClock::Get().CurrTime().AddSeconds(spinTimer * 60.0);
    if (saveSpins) SavePlayer();
    OnSpinsUpdated.Raise();
}

bool SpinWheelManager::WillPlaySpinAd() const {
    if (spinsTilAd <= 0) return false;
    // With spinsTilAd at 3 this holds after the 3rd, 6th and 9th spin of the session.
    return spinsThisSession % spinsTilAd == 0;
}

void SpinWheelManager::CheckShowRating() {
    // With a limit of 3, the first two wins return here; the third resets the count and asks for
    // the popup. The reset happens even when there is no game manager to show it.
    if (++currTvlWins < tvlWinsTilShowRating) return;
    currTvlWins = 0;
    if (GameManager* game = GameManager::Instance()) game->ShowRatePopup();
}

void SpinWheelManager::GetJackpotServer() {
    CloudManager* cloud = CloudManager::Instance();
    // A new round waits until both reads of the last one have answered, so repeated calls do not
    // pile up requests.
    if (!cloud || jackpotReadsOut > 0) return;
    engine::Ref<SpinWheelManager> self(this);
    for (const char* id : {"tvl", "coins"}) {
        // Counted before the request, so that an answer arriving at once finds its own read to
        // take off.
        ++jackpotReadsOut;
        cloud->GetData(kJackpotTable, id, [self](const std::string& json, bool success) {
            SpinWheelManager* manager = self.Get();
            if (!manager) return;
            // Taken off on failure as well; otherwise one failed read would block every later
            // round.
            --manager->jackpotReadsOut;
            if (success) manager->AddJackpotRow(json);
        });
    }
}

bool SpinWheelManager::AddJackpotRow(const std::string& json) {
    WheelServerData row;
    std::string error;
    // The id is what rows are replaced and found by, so a row without one is refused even if it
    // parses.
    if (!json_record::ParseRecord(json, row, &error) || row.id.empty()) {
        engine::Log::Warning("No jackpot row in {0}: {1}", kJackpotTable,
                             error.empty() ? json : error);
        return false;
    }
    // The menu asks again on every visit until the server data is in: keep one row per id.
    for (WheelServerData& existing : wheelJackpot) {
        if (existing.id == row.id) {
            existing = row;
            return true;
        }
    }
    wheelJackpot.push_back(row);
    return true;
}

std::optional<WheelServerData> SpinWheelManager::GetJackpot() const {
    // Two parallel lists: the chance at an index belongs to the id at the same index, so both must
    // be filled in the same pass.
    std::vector<std::string> ids;
    std::vector<float> chances;
    for (const WheelServerData& row : wheelJackpot) {
        ids.push_back(row.id);
        chances.push_back(row.chance);
    }
    return GetReward(Utilities::RandomizeData(ids, chances));
}

std::optional<WheelServerData> SpinWheelManager::GetReward(const std::string& id) const {
    for (const WheelServerData& row : wheelJackpot) {
        if (row.id == id) return row;
    }
    // An id that matches no row gives no jackpot, which callers must allow for.
    return std::nullopt;
}

void SpinWheelManager::LoadSavedData(const game::PlayerSave& playerData) {
    // A record taken over (a login, a logout's fresh player) brings its own spin count.
    OnSpinsUpdated.Raise();
    const auto parsed = platform::DateTime::Parse(playerData.lastSpin);
    // The event is raised above this point, so displays refresh even when the time cannot be read.
    // lastSpinTime then keeps its earlier value.
    if (!parsed) {
        engine::Log::Error("Unable to parse saved last spin time");
        return;
    }
    lastSpinTime = *parsed;
}

void SpinWheelManager::NewPlayerData(game::PlayerSave& newPlayer) {
    newPlayer.spins = startingSpinCount;
}

void SpinWheelManager::LoadTimedData(const game::PlayerSave& playerData) {
    if (!platform::DateTime::Parse(playerData.lastSpin)) return;  // reported when it was loaded
    if (lastSpinTime.Year() == 1 || !UnderSpinSoftCap()) return;  // never spun, or full
    // In minutes, the unit of spinTimer.
    double elapsed = ReferenceClock::Get().CurrTime().SecondsSince(lastSpinTime) / 60.0;
    // One spin per whole interval after the first; the rest of the interval is dropped.
    while (elapsed > spinTimer) {
        if (!UnderSpinSoftCap()) return;
        // Added without a save, so a long absence does not write the record once per spin.
        AddSpin(1, false, false);
        if (UnderSpinSoftCap()) {
            // AddSpin has just moved lastSpinTime; it is set to now and copied to the record, so
            // the two agree and the time just paid out is not counted again.
            lastSpinTime = ReferenceClock::Get().CurrTime();
            PlayerSave().lastSpin = lastSpinTime.ToText();
        }
        elapsed -= spinTimer;
    }
}

}  // namespace game
