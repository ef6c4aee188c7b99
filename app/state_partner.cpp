#include "app/state_partner.h"

#include "game/core/save_manager.h"
#include "game/rewards/tvl_manager.h"
#include "game/rewards/tvl_service.h"
#include "platform/notifications.h"

namespace app {

void DescribePartner(engine::Engine& engine, platform::Json& state) {
    const auto* tvl = engine.FindObjectOfType<game::TVLManager>();
    state["loggedIn"] = tvl && tvl->LoggedIn();
    state["accountId"] = tvl && tvl->LoggedIn() ? tvl->AccountID()->id : "";
    state["savedTVL"] = tvl ? tvl->SavedTVL().Get() : 0;
    state["expirationDate"] = tvl ? tvl->ExpirationDate().ToText() : "";
    state["tvlCap"] = tvl ? tvl->TvlCap() : 0;
    state["isRewarding"] = tvl && tvl->IsRewarding();
    platform::Json payments = platform::Json::array();
    if (const auto* saves = engine.FindObjectOfType<game::SaveManager>()) {
        for (const game::TVLPaymentData& p : saves->PlayerSave().payments)
            payments.push_back(
                {{"id", p.id}, {"purpose", p.purpose}, {"amount", p.amount}, {"state", p.state}});
    }
    state["payments"] = std::move(payments);
    platform::Json requests = platform::Json::array();
    if (const auto* service = engine.GetSystem<game::TVLService>()) {
        for (const auto& sent : service->SentRequests())
            requests.push_back({{"method", sent.method}, {"path", sent.path}});
    }
    state["partnerRequests"] = std::move(requests);
    platform::Json pending = platform::Json::array();
    for (const auto& n :
         platform::LocalNotifications(engine.Config().dataFolder / "notifications.json")
             .Pending()) {
        pending.push_back({{"title", n.title},
                           {"text", n.text},
                           {"fireTime", n.fireTime},
                           {"timeZone", n.utc ? "UTC" : "local"},
                           {"repeatDays", n.repeatDays},
                           {"channel", n.channel}});
    }
    state["notifications"] = std::move(pending);
}

}  // namespace app
