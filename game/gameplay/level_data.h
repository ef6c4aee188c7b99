#pragma once
// Levels: the ordered table the level manager walks through.
#include <string>
#include <vector>

#include "engine/fwd.h"
#include "game/foundations/base_data.h"

namespace game {

/// Score thresholds, one per rating star.
class LevelRating {
public:
    const std::vector<int>& ScoreReqs() const { return m_scoreReqs; }

    static void Register(engine::Registry& r);

private:
    std::vector<int> m_scoreReqs;
};

class LevelData : public BaseData {
public:
    const std::string& SceneName() const { return m_sceneName; }
    const std::string& LevelName() const { return m_levelName; }
    const std::string& Area() const { return m_area; }
    const LevelRating& Rating() const { return m_rating; }
    /// Coins a win of the level pays on top of what its pickups paid.
    int WinBonus() const { return m_winBonus; }

    /// The level record and its table.
    static void Register(engine::Registry& r);

private:
    std::string m_sceneName;
    std::string m_levelName;
    std::string m_area;
    LevelRating m_rating;
    int m_winBonus = 0;
};

class LevelDatabase : public BaseDatabase<LevelData> {};

}  // namespace game
