#pragma once
// The partner app's stand-in (the companion): what the Tavlo app does when the player links a
// phone. It writes the device file <shared storage>/Tavlo/notes.txt, whose "generated" value
// is prefix_DEVICEID_rest, and links that device to an account at the partner service. It can
// also undo the link, or leave a malformed file, for trying the game's failure paths.
//
// Calls block (they are for a worker thread or a command line), each within a few seconds.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace devservices {

struct CompanionOptions {
    std::filesystem::path storageRoot;                         ///< the phone's shared storage
    std::string partnerUrl;                                    ///< the partner service stand-in
    std::string adminToken;                                    ///< its admin token
    std::vector<std::pair<std::string, std::string>> headers;  ///< extra headers (access token)
};

class CompanionApp {
public:
    explicit CompanionApp(CompanionOptions options) : options_(std::move(options)) {}

    /// The device file's path.
    std::filesystem::path DeviceFile() const;
    /// The device id in the device file, or "" when there is none.
    std::string DeviceId() const;

    /// Links this phone: keeps the device id of the file (or makes one up), writes the file
    /// and links the device at the service to `accountId` (a new account when empty). The
    /// account id, or "" with the reason in `error`.
    std::string Link(const std::string& accountId, std::string* error);
    /// Unlinks the device at the service and removes the file.
    bool Unlink(std::string* error);
    /// Writes a device file that is not the Tavlo app's JSON.
    bool WriteMalformed(std::string* error);

private:
    bool WriteDeviceFile(const std::string& deviceId, std::string* error) const;
    CompanionOptions options_;
};

}  // namespace devservices
