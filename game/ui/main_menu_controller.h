#pragma once
// The main menu: the best score, the badges (a spin waits, something in the store is
// affordable, the Tavlo account needs attention) and the once-per-run server work the rest of
// the game relies on: the piggy-bank offer, the TVL threshold, the wheel's jackpots and the
// automatic Tavlo login. Any view reference may be absent; its step is then skipped.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class ItemData;
class ItemManager;
class TVLManager;

class MainMenuController : public engine::Component {
public:
    static constexpr const char* kPiggyBankId = "piggyBankCost";

    engine::Ref<engine::SceneObject> wheelNotif;
    engine::Ref<engine::SceneObject> storeNotif;
    engine::Ref<engine::SceneObject> loggedOffNotif;
    engine::Ref<engine::Text> highScoreText;

    void OnEnable() override;
    void Start() override;

    void UpdateDisplay();
    void UpdateLoginDisplay(bool loggedOn);
    void AutoLogin();
    /// Bound from a button action: the account needs attention again.
    void EndLoginProcess();
    void CloseLoginSpinner();
    void CheckDaily();
    void OpenDaily();
    /// The piggy-bank record, or null until the server row was read in this run.
    const ItemData* TvlBank() const { return tvlBank; }

    static void Register(engine::Registry& r);

private:
    void ReadPiggyBank();
    static void PiggyBankRead(MainMenuController* menu, const std::string& json, bool success);
    /// The device login, when the device has logged in before.
    static void StartAutoLogin();
    void UpdateStoreBadge();

    const ItemData* tvlBank = nullptr;
    ManagerRef<TVLManager> tvlManager;
    ManagerRef<ItemManager> itemManager;
};

}  // namespace game
