#pragma once
// Sends the player to another app: starts it when it is installed, else opens its store page.
#include <string>

namespace game {

class OpenExternalApp {
public:
    /// Starts `packageName`, or opens "market://details?id=" + `packageName` when it cannot be
    /// started. `store` (a store web address) is accepted and not used: the store link is
    /// always built from the package name.
    static void OpenApp(const std::string& packageName, const std::string& store = "");
};

}  // namespace game
