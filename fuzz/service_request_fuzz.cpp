// Arbitrary bytes as a request to the backend stand-in, over a real loopback connection:
// whatever arrives, the server answers or closes, and keeps serving.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devservices/backend_emulator.h"
#include "tests/support/raw_http.h"

namespace {

devservices::BackendEmulator& Server() {
    static devservices::BackendEmulator* server = [] {
        devservices::BackendEmulatorOptions options;
        options.dataFolder =
            std::filesystem::temp_directory_path() / ("galerun-fuzz-" + std::to_string(::getpid()));
        options.serverTables = GALERUN_ASSETS_DIR "/server/tables.json";
        options.adminToken = "fuzz";
        std::string error;
        auto started = devservices::BackendEmulator::Start(options, &error);
        if (!started) {
            std::fprintf(stderr, "the stand-in cannot start: %s\n", error.c_str());
            std::abort();
        }
        return started.release();  // serves for the whole run
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testing_support::RawConnection connection(Server().Port());
    connection.Send(std::string_view(reinterpret_cast<const char*>(data), size));
    connection.FinishSending();
    (void)connection.ReadAnswer(2);
    // A fuzzed admin request may have switched faults on: off again, then still serving?
    testing_support::RawConnection reset(Server().Port());
    reset.Send(
        "DELETE /admin/faults HTTP/1.1\r\nHost: x\r\nX-Admin-Token: fuzz\r\n"
        "Connection: close\r\n\r\n");
    (void)reset.ReadAnswer(5);
    // A loaded machine may be slow to answer: a few tries before calling it a hang.
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing_support::RawConnection probe(Server().Port());
        probe.Send("GET /GetTime HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        if (testing_support::RawConnection::StatusOf(probe.ReadAnswer(10)) == 200) return 0;
    }
    std::abort();
}
