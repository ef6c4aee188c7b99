#include "app/state_partner.h"

#include "game/rewards/tvl_manager.h"
#include "game/rewards/tvl_service.h"

namespace app {

void DescribePartner(engine::Engine& engine, platform::Json& state) {
    const auto* tvl = engine.FindObjectOfType<game::TVLManager>();
    state["loggedIn"] = tvl && tvl->LoggedIn();
    state["accountId"] = tvl && tvl->LoggedIn() ? tvl->AccountID()->id : "";
    state["savedTVL"] = tvl ? tvl->SavedTVL().Get() : 0;
    state["expirationDate"] = tvl ? tvl->ExpirationDate().ToText() : "";
    state["tvlCap"] = tvl ? tvl->TvlCap() : 0;
    state["isRewarding"] = tvl && tvl->IsRewarding();
    platform::Json requests = platform::Json::array();
    if (const auto* service = engine.GetSystem<game::TVLService>()) {
        for (const auto& sent : service->SentRequests())
            requests.push_back({{"method", sent.method}, {"path", sent.path}});
    }
    state["partnerRequests"] = std::move(requests);
}

}  // namespace app
