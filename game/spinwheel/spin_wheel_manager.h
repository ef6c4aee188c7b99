#pragma once
// The spin bookkeeping. The spin count itself lives in the player record (PlayerSave::spins);
// a new player starts with startingSpinCount spins.
#include "game/core/base_manager.h"

namespace engine {
class Registry;
}

namespace game {

void RegisterSpinWheelTypes(engine::Registry& registry);

class SpinWheelManager : public BaseManager<SpinWheelManager> {
public:
    int StartingSpinCount() const { return startingSpinCount; }

private:
    friend void RegisterSpinWheelTypes(engine::Registry& registry);
    int startingSpinCount = 5;
};

}  // namespace game
