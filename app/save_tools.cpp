/*
 * Links the save files' cipher and the live save data to the command line. The decrypting tool
 * sets up the cipher from the configuration before it reads a file, while the state dump asks the
 * running managers and touches no file.
 */
#include "app/save_tools.h"

#include <cstdio>
#include <exception>

#include "engine/core/engine.h"
#include "game/core/save_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/foundations/crypto.h"
#include "platform/files.h"

namespace app {

bool ConfigureSaveCipher(const Config& config, std::string* error) {
    const auto it = config.values.find("saveCipher");
    // An absent key is a success and leaves the cipher's settings untouched.
    if (it == config.values.end()) return true;
    auto settings = game::CryptoSettings::FromJson(*it, error);
    if (!settings) return false;
    // Reached only with settings that parsed, so a malformed object changes nothing.
    game::Crypto::Configure(*settings);
    return true;
}

int RunDecryptSave(const std::string& file, const Config& config) {
    std::string error;
    // Must come before the decryption, which uses the configured settings. A bad configuration
    // gives exit code 2, a file that can't be read or decrypted gives 1.
    if (!ConfigureSaveCipher(config, &error)) {
        std::fprintf(stderr, "galerun: configuration: %s\n", error.c_str());
        return 2;
    }
    const auto bytes = platform::ReadFile(file);
    if (!bytes) {
        std::fprintf(stderr, "galerun: %s: cannot be read\n", file.c_str());
        return 1;
    }
    try {
        const std::string text = game::Crypto::DecryptStringFromBytes(*bytes);
        // The whole text is decrypted before this point, so a failure prints nothing to stdout.
        // Writing by size also keeps zero bytes inside the text.
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "galerun: %s: does not decrypt: %s\n", file.c_str(), e.what());
        return 1;
    }
}

// A manager that isn't live leaves its keys out of the state, rather than writing zeros that would
// look like real balances.
void DescribeSaves(platform::Json& state) {
    const engine::Engine& e = engine::Engine::Current();
    if (auto* currency = e.FindObjectOfType<game::CurrencyManager>()) {
        state["coins"] = currency->GetCurrency(game::CurrencyType::coins);
        state["premium"] = currency->GetCurrency(game::CurrencyType::premium);
    }
    if (auto* saves = e.FindObjectOfType<game::SaveManager>()) {
        state["spins"] = saves->PlayerSave().spins;
        // The record as the save store holds it: the keys and order of "playerData".
        state["player"] = platform::Json::parse(saves->MakePlayerSaveData());
    }
    if (auto* items = e.FindObjectOfType<game::ItemManager>()) {
        const game::PlayerAssetData* equipped = items->CurrPlayerAsset();
        // The key is written even with nothing equipped, as an empty string.
        state["equipped"] = equipped ? equipped->ID() : "";
        state["claimedBank"] = items->ClaimedBank();
        platform::Json inventory = platform::Json::array();
        for (const game::ItemData* item : items->CurrInventory())
            inventory.push_back({{"id", item->ID()}, {"quantity", item->Quantity()}});
        state["inventory"] = std::move(inventory);
    }
}

}  // namespace app
