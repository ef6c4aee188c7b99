// galerun-services: the local stand-ins for the game's outside services.
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "devservices/backend_emulator.h"
#include "devservices/companion_command.h"
#include "devservices/native_ad_source.h"
#include "devservices/partner_credentials.h"
#include "devservices/partner_service.h"
#include "devservices/service_server.h"
#include "platform/files.h"

#ifndef GALERUN_DEFAULT_SERVER_TABLES
#define GALERUN_DEFAULT_SERVER_TABLES "assets/server/tables.json"
#endif

namespace {
// Written by the signal handler and polled by main's closing loop; the handler does nothing else
// because little is allowed inside one.
std::atomic<bool> g_stop{false};
void OnSignal(int) {
    g_stop = true;
}
}  // namespace

int main(int argc, char** argv) {
    devservices::BackendEmulatorOptions options;
    // Set before the options are added, since capture_default_str copies the value into the help
    // text at that moment.
    options.port = 8787;
    std::string dataFolder = (platform::DefaultDataFolder() / "services").string();
    std::string tables;
    int partnerPort = -1;  // the backend port + 1 (any free port when that is 0)
    CLI::App cli{
        "Local stand-ins of Gale Run's outside services (hosted backend, partner service, native "
        "ads).",
        "galerun-services"};
    cli.add_option("--port", options.port, "Port to listen on, on 127.0.0.1 (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    cli.add_option("--data", dataFolder, "Folder for the services' data")->capture_default_str();
    // tables stays empty unless the option is given, and that is how the two seeding modes are
    // told apart later. ExistingFile checks only a path that was given, not the default.
    cli.add_option("--server-tables", tables,
                   "Seed the server tables from this JSON file at every start (default: " +
                       std::string(GALERUN_DEFAULT_SERVER_TABLES) + ", on first start only)")
        ->check(CLI::ExistingFile);
    // No capture_default_str here, as the help would show -1. The range check keeps -1 out of
    // reach of the command line, so a negative value later means the option was not given.
    cli.add_option("--partner-port", partnerPort,
                   "Port of the partner service stand-in, on 127.0.0.1 (default: --port + 1; 0: "
                   "any free port)")
        ->check(CLI::Range(0, 65535));
    bool reset = false;
    cli.add_flag("--reset", reset,
                 "Start from an empty database: everything stored is deleted and the server "
                 "tables are seeded again");
    devservices::CompanionCommand companion;
    companion.dataFolder = dataFolder;
    CLI::App* companionCli = devservices::AddCompanionCommand(cli, companion);
    try {
        // CallForHelp derives from ParseError, so its handler has to come first or --help would
        // print to stderr and exit with 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s\n\n%s", e.what(), cli.help().c_str());
        return 2;
    }
    // A companion run ends here, before the signal handlers, the new admin token and the servers,
    // so it leaves the token file of a running instance in place.
    if (companionCli->parsed()) return devservices::RunCompanionCommand(companion);

    // From here a Ctrl-C is only noted: one that arrives during startup lets startup finish, then
    // the loop at the end exits on its first test.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    options.dataFolder = dataFolder;
    if (reset) {
        std::error_code ec;
        for (const char* file : {"backend.sqlite", "backend.sqlite-wal", "backend.sqlite-shm"})
            std::filesystem::remove(options.dataFolder / file, ec);
        if (ec) {
            std::fprintf(stderr, "galerun-services: the database cannot be deleted: %s\n",
                         ec.message().c_str());
            return 1;
        }
        std::printf("galerun-services: database deleted; seeding the server tables again\n");
    }
    // A file named on the command line is applied with reseed on; the built-in default is passed
    // with reseed off.
    options.reseed = !tables.empty();
    options.serverTables = tables.empty() ? std::string(GALERUN_DEFAULT_SERVER_TABLES) : tables;
    std::string error;
    // A fresh admin token at every start, in a file only this user can read.
    const auto adminToken = devservices::WriteAdminTokenFile(options.dataFolder, &error);
    if (!adminToken) {
        std::fprintf(stderr, "galerun-services: the admin token cannot be written: %s\n",
                     error.c_str());
        return 1;
    }
    options.adminToken = *adminToken;
    auto backend = devservices::BackendEmulator::Start(options, &error);
    if (!backend) {
        std::fprintf(stderr, "galerun-services: %s\n", error.c_str());
        return 1;
    }
    // The partner credentials are made up once for this data folder and kept owner-only
    // there; they are never printed.
    const auto credentialsFile =
        std::filesystem::path(dataFolder) / devservices::kDevCredentialsFile;
    auto credentials = devservices::LoadOrCreateDevCredentials(credentialsFile, &error);
    if (!credentials) {
        std::fprintf(stderr, "galerun-services: %s\n", error.c_str());
        return 1;
    }
    devservices::PartnerServiceOptions partnerOptions;
    partnerOptions.dataFolder = dataFolder;
    // With the defaults the ports run 8787, 8788 and, for the ads below, 8789. There is no port
    // after 65535 and no fixed one to count from after 0, so both fall back to 0, any free port.
    partnerOptions.port = partnerPort >= 0
                              ? partnerPort
                              : (options.port == 0 || options.port == 65535 ? 0 : options.port + 1);
    partnerOptions.key = credentials->key;
    partnerOptions.secret = credentials->secret;
    partnerOptions.appId = credentials->appId;
    partnerOptions.adminToken = *adminToken;
    auto partner = devservices::PartnerService::Start(partnerOptions, &error);
    if (!partner) {
        std::fprintf(stderr, "galerun-services: partner service: %s\n", error.c_str());
        return 1;
    }
    devservices::NativeAdSourceOptions adOptions;
    // Counts from the port requested for the partner service, not the one it got: --partner-port
    // 9000 gives 9001, and 0 gives 0 again.
    adOptions.port =
        partnerOptions.port == 0 || partnerOptions.port == 65535 ? 0 : partnerOptions.port + 1;
    adOptions.adminToken = *adminToken;
    auto nativeAds = devservices::NativeAdSource::Start(adOptions, &error);
    if (!nativeAds) {
        std::fprintf(stderr, "galerun-services: native ads: %s\n", error.c_str());
        return 1;
    }
    // The addresses below come from the running servers, because the real port behind a requested
    // 0 is only known once bound.
    std::printf("galerun-services: data in %s\n", dataFolder.c_str());
    std::printf("  backend       %s\n", backend->BaseUrl().c_str());
    std::printf("  database      %s/<path>.json\n", backend->DatabaseUrl().c_str());
    std::printf("  server time   %s\n", backend->TimeUrl().c_str());
    std::printf("  admin         %s/admin/{analytics,push,faults}\n", backend->BaseUrl().c_str());
    std::printf("  partner       %s\n", partner->BaseUrl().c_str());
    std::printf("  partner admin %s/admin/{pool,ledger,tracks,devices,reset,faults}\n",
                partner->BaseUrl().c_str());
    std::printf("  native ads    %s/native/ad\n", nativeAds->BaseUrl().c_str());
    std::printf("  credentials   %s\n", credentialsFile.c_str());
    std::printf("  admin token   %s (send it as the X-Admin-Token header)\n",
                devservices::AdminTokenFile(options.dataFolder).c_str());
    // Stdout is usually block-buffered when piped, so without this a script waiting for the
    // addresses could see nothing until exit.
    std::fflush(stdout);

    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stopped in reverse order of starting; the ads have no Stop of their own, so destroying the
    // object does it.
    nativeAds.reset();
    partner->Stop();
    backend->Stop();
    return 0;
}
