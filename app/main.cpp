/*
 * Goes from arguments to configuration to game, leaving early with an exit code when a step cannot
 * go on. Printing a save file branches off before a GameApp is built, yet still needs a
 * configuration that passes the check.
 */
#include <cstdio>

#include "app/config_keys.h"
#include "app/game_app.h"
#include "app/save_tools.h"
#include "platform/http.h"

int main(int argc, char** argv) {
    platform::HttpGlobalInit();  // before any thread starts
    std::string message;
    int exitCode = 0;
    auto options = app::ParseOptions(argc, argv, message, exitCode);
    if (!options) {
        // Help and version text come with code 0 and go to stdout; a usage error comes with 2 and
        // goes to stderr.
        std::fputs(message.c_str(), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }
    app::Config config;
    if (!options->configFile.empty()) {
        std::string error;
        auto loaded = app::Config::Load(options->configFile, &error);
        if (!loaded) {
            std::fprintf(stderr, "galerun: %s\n", error.c_str());
            return 2;
        }
        config = std::move(*loaded);
    }
    if (const app::ConfigCheck check = app::CheckConfig(config.values); !check.error.empty()) {
        std::fprintf(stderr, "galerun: the configuration cannot be used: %s\n",
                     check.error.c_str());
        return 2;
    }
    if (!options->decryptSaveFile.empty())
        return app::RunDecryptSave(options->decryptSaveFile, config);
    app::GameApp game(std::move(*options), std::move(config));
    if (!game.Init()) return game.FailureCode();
    return game.Run();
}
