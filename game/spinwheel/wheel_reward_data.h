#pragma once
#include "engine/fwd.h"
// What a slice of the wheel pays, and a row of the server table "tvlWheel" that decides what a
// jackpot slice pays.
#include <string>
#include <utility>

namespace game {

/// One reward of the wheel, set in the scene. The second reward is carried as data only.
class WheelRewardData {
public:
    WheelRewardData() = default;
    WheelRewardData(std::string type, std::string key, int val)
        : type(std::move(type)), key(std::move(key)), val(val) {}

    /// "currency", "spin", "spins", "tvl" or "none".
    const std::string& Type() const { return type; }
    /// What is paid: "Coins", "spins", a currency name, or the text of a "none" slice.
    const std::string& Key() const { return key; }
    int Val() const { return val; }
    const std::string& SecondType() const { return secondType; }
    const std::string& SecondKey() const { return secondKey; }
    int SecondVal() const { return secondVal; }

    bool operator==(const WheelRewardData&) const = default;

    static void Register(engine::Registry& r);

private:
    std::string type;
    std::string key;
    int val = 0;
    std::string secondType;
    std::string secondKey;
    int secondVal = 0;
};

/// A jackpot row: "tvl" pays TVL, "coins" pays coins, between minVal and maxVal.
struct WheelServerData {
    std::string id;
    int maxVal = 0;
    int minVal = 0;
    float chance = 0;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
        v("maxVal", r.maxVal);
        v("minVal", r.minVal);
        v("chance", r.chance);
    }
    bool operator==(const WheelServerData&) const = default;
};

}  // namespace game
