#pragma once
// The collecting chime that climbs with the player's row of good pickups: the first pickup
// plays the first note, each one after it the next note up, and a miss or a hit brings it
// back to the bottom. The row itself is the score manager's.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class AudioManager;
class ScoreManager;

class StreakChime : public engine::Component {
public:
    /// Sound ids, lowest first; a row longer than the list keeps playing the last.
    std::vector<std::string> notes;

    static void Register(engine::Registry& r);

    /// The note for the `streak`th pickup in a row (1 is the first), or "" for none.
    std::string NoteFor(int streak) const;

    void OnEnable() override;

private:
    ManagerRef<ScoreManager> scoreManager;
    ManagerRef<AudioManager> audioManager;
};

}  // namespace game
