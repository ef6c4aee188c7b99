// Arbitrary bytes as the file the partner app leaves in the phone's shared storage. The reader
// must give an id without an underscore, or "", and never crash, throw or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/rewards/device/tvl_login.h"

namespace {

namespace fs = std::filesystem;

// One storage root per process, removed at exit.
const fs::path& StorageRoot() {
    static const fs::path root = [] {
        fs::path dir =
            fs::temp_directory_path() / ("galerun-device-fuzz-" + std::to_string(getpid()));
        fs::create_directories(dir / "Tavlo");
        game::TVLHelper::Android::Connect([](const std::string&) { return true; },
                                          [dir] { return dir.string(); });
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(StorageRoot(), ec);
        });
        return dir;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = StorageRoot() / "Tavlo" / "notes.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string id = game::TVLLogin::Instance().GetDeviceId();
    if (id.find('_') != std::string::npos) __builtin_trap();
    return 0;
}
