#pragma once
// Keeps a screen's rewarded-video offers honest: an offer shows only while a video can play
// (one is loaded, the run's cap is not reached and ads are on). One it hid comes back once a
// video is ready again; one that something else hid (a banner's button delay) is left to it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class AdManager;

class RewardedOffers : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> offers;

    static void Register(engine::Registry& r);

    /// After the frame's other work, so an offer shown by another component this frame is
    /// hidden again before it can be tapped.
    void LateUpdate() override;
    void Start() override { LateUpdate(); }

private:
    std::vector<engine::Ref<engine::SceneObject>> hidden_;  ///< the offers this component hid
    ManagerRef<AdManager> adManager;
};

}  // namespace game
