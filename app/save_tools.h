#pragma once
// The save files from outside the game: the cipher's settings, the support tool that prints
// one file's plain text, and the saved state for --dump-state.
#include <string>

#include "app/config.h"
#include "platform/json.h"

namespace app {

/// Sets the save cipher from the configuration's "saveCipher" object (built-in values where
/// it is absent); false, with the reason, when it is malformed.
bool ConfigureSaveCipher(const Config& config, std::string* error);

/// --decrypt-save FILE: prints the plain text of one save file; changes nothing. Exit code.
int RunDecryptSave(const std::string& file, const Config& config);

/// Adds the balances, spins, the player record, the equipped skin, the piggy bank's flag and
/// the inventory of the live managers to `state`.
void DescribeSaves(platform::Json& state);

}  // namespace app
