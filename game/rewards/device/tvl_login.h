#pragma once
// The device identity that the Tavlo app publishes on the phone: a small JSON file in shared
// storage whose "generated" value is prefix_DEVICEID_rest. The reader cuts the id out of it;
// every failure (no permission, no file, a file too large or malformed) gives "".
//
// This module stands alone: it reaches the phone only through the two hooks of
// TVLHelper::Android, which the platform layer connects, and knows nothing else of the game.
//
//   const std::string id = game::TVLLogin::Instance().GetDeviceId();
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace game {

struct TVLHelper {
    struct Constants {
        static constexpr const char* TAVLO_PATH = "/Tavlo/notes.txt";
        static constexpr const char* READ_EXTERNAL_STORAGE =
            "android.permission.READ_EXTERNAL_STORAGE";
    };

    /// The phone services the reader needs. Until connected, no permission is held and
    /// there is no shared storage, so every id reads as empty.
    struct Android {
        using PermissionCheck = std::function<bool(const std::string& permission)>;
        using StorageRoot = std::function<std::string()>;
        static void Connect(PermissionCheck hasPermission, StorageRoot externalPath);
        static bool HasPermission(const std::string& permission);
        /// The absolute path of the shared storage root ("" when there is none).
        static std::string GET_EXTERNAL_PATH();
    };
};

class TVLLogin {
public:
    /// The file is a few bytes; anything larger is not the Tavlo app's and is not read.
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    /// The file's JSON shape, and the carrier of the extracted id.
    struct Phone {
        std::string generated;
        const std::string& Generated() const { return generated; }
    };

    /// A new reader: it has no state, so each call reads the file again.
    static TVLLogin Instance() { return {}; }

    /// The device id, or "" when it cannot be had. Never fails.
    std::string GetDeviceId() const;
    bool TavloFileExist() const;
    /// The file's Phone with `generated` cut down to the id between its first two
    /// underscores; nothing when the file cannot be read, is not such JSON or has fewer
    /// than two underscores.
    std::optional<Phone> ReadPhone() const;
    /// The id inside a "generated" value, or nothing without two underscores.
    static std::optional<std::string> ExtractDeviceId(const std::string& generated);

private:
    static std::string FilePath();
};

}  // namespace game
