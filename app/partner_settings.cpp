#include "app/partner_settings.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/android.h"
#include "platform/http.h"

namespace app {
namespace {

constexpr const char* kStoragePermission = "android.permission.READ_EXTERNAL_STORAGE";

// Ties one setting's name in the file and in the environment to the member that receives it, so a
// single loop reads them all.
struct Source {
    const char* configKey;
    const char* environment;
    std::string game::TVLSettings::*field;
};

constexpr Source kSources[] = {
    {"baseUrl", "GALERUN_PARTNER_URL", &game::TVLSettings::baseUrl},
    {"key", "GALERUN_PARTNER_KEY", &game::TVLSettings::key},
    {"secret", "GALERUN_PARTNER_SECRET", &game::TVLSettings::secret},
    {"appId", "GALERUN_PARTNER_APP_ID", &game::TVLSettings::appId},
    {"packageName", "GALERUN_PARTNER_PACKAGE", &game::TVLSettings::packageName},
};

// Any group or other permission bit counts, not just read: mode 0640 leaves 040 and gives true,
// 0600 leaves 0 and gives false. A file that stat cannot examine gives false.
bool OthersMayRead(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

}  // namespace

std::optional<PartnerConfig> ReadPartnerConfig(const Config& config,
                                               const std::filesystem::path& configFile,
                                               std::string* error) {
    // The reason is dropped when the caller passes no error string.
    auto fail = [&](std::string why) -> std::optional<PartnerConfig> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Stays null without a "partner" object; the environment alone then supplies the settings.
    const platform::Json* partner = nullptr;
    if (config.values.contains("partner")) {
        partner = &config.values["partner"];
        if (!partner->is_object())
            return fail(
                "\"partner\" is an object of \"baseUrl\", \"key\", \"secret\", \"appId\", "
                "\"packageName\"");
    }
    PartnerConfig result;
    bool secretInFile = false;
    for (const Source& source : kSources) {
        std::string& value = result.settings.*source.field;
        if (partner && partner->contains(source.configKey)) {
            const auto& v = (*partner)[source.configKey];
            if (!v.is_string() || v.get<std::string>().empty())
                return fail(std::string("\"partner\".\"") + source.configKey +
                            "\" is a non-empty string");
            value = v.get<std::string>();
            // Noted even if the environment replaces the value below, because the file still holds
            // the secret.
            secretInFile = secretInFile || source.field == &game::TVLSettings::key ||
                           source.field == &game::TVLSettings::secret;
        }
        // An empty variable counts as unset, so it does not wipe out a value from the file.
        if (const char* env = std::getenv(source.environment); env && *env) value = env;
    }
    if (secretInFile && OthersMayRead(configFile))
        return fail(configFile.string() +
                    " holds the partner key or secret and others may read it: make it "
                    "owner-only (chmod 600)");
    game::TVLSettings& s = result.settings;
    result.useStandIn = s.baseUrl.empty();
    if (result.useStandIn) {
        // The stand-in's own development credentials are used: none given here apply.
        s.key.clear();
        s.secret.clear();
        s.appId.clear();
        return result;
    }
    while (s.baseUrl.ends_with('/')) s.baseUrl.pop_back();
    // Checked without its trailing slashes; a URL ending in two of them has lost both by now.
    if (std::string why = platform::CheckHttpUrl(s.baseUrl); !why.empty())
        return fail("the partner URL cannot be used: " + why);
    // The package name is not required here and may stay empty.
    if (s.key.empty() || s.secret.empty() || s.appId.empty())
        return fail("a partner URL needs the partner key, secret and app id as well");
    return result;
}

bool ConfigurePhone(const Config& config, const std::filesystem::path& dataFolder,
                    std::string* error) {
    const platform::Json& values = config.values;
    std::filesystem::path root = dataFolder / "shared-storage";
    if (values.contains("sharedStorageRoot")) {
        const auto& v = values["sharedStorageRoot"];
        if (!v.is_string() || v.get<std::string>().empty()) {
            if (error) *error = "\"sharedStorageRoot\" is a folder";
            return false;
        }
        root = v.get<std::string>();
    }
    // A relative folder is resolved against the working directory at this moment, so a later
    // change of directory does not move it. The root is already set if the permission below turns
    // out to be malformed.
    platform::Android::SetExternalStorageRoot(std::filesystem::absolute(root));
    // Held from the start, never, or not until the game asks and then granted or refused.
    std::string permission = "granted";
    if (values.contains("storagePermission")) {
        const auto& v = values["storagePermission"];
        // A value that is not a string becomes "", which matches none of the four words and is
        // refused below.
        permission = v.is_string() ? v.get<std::string>() : "";
    }
    const bool held = permission == "granted";
    // "granted" gives held and a yes, "ask-grant" gives not held and a yes; "denied" and
    // "ask-deny" both give not held and a no.
    const bool answer = permission == "granted" || permission == "ask-grant";
    if (!held && !answer && permission != "denied" && permission != "ask-deny") {
        if (error)
            *error =
                "\"storagePermission\" is \"granted\", \"denied\", \"ask-grant\" or "
                "\"ask-deny\"";
        return false;
    }
    platform::Android::SetPermission(kStoragePermission, held);
    platform::Android::SetPermissionAnswer(answer);
    return true;
}

}  // namespace app
