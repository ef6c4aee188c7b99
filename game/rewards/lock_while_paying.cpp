#include "game/rewards/lock_while_paying.h"

#include "engine/content/reflect.h"
#include "game/rewards/tvl_manager.h"

namespace game {

void LockWhilePaying::Register(engine::Registry& r) {
    engine::RegisterComponent<LockWhilePaying>(r, "LockWhilePaying");
}

void LockWhilePaying::OnEnable() {
    TVLManager* tvl = TVLManager::FindInstance();
    if (!tvl) return;
    Listen(tvl->OnPaying, [this](bool paying) { Lock(paying); });
    Lock(tvl->IsRewarding());
}

// Only its own lock is lifted: a button that its screen has locked for another reason
// stays as it was.
void LockWhilePaying::Lock(bool paying) {
    if (paying == locked) return;
    locked = paying;
    if (auto* button = GetComponent<engine::Button>()) button->interactable = !paying;
}

}  // namespace game
