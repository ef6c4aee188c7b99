#pragma once
// What the data of a push message does when the player opened the game from it.
#include <string>

namespace game {

/// One data pair of a push message.
struct PushNotifData {
    std::string key;
    std::string val;
};

class PushNotifHandler {
public:
    /// "wheelReturn" records that the wheel reminder brought the player back; other keys
    /// are ignored, and the value is not used.
    static void ProcessNotifData(const PushNotifData& received);
};

}  // namespace game
