/*
 * Turns configuration text into a Config, type-checking the three settings that have fields of
 * their own and keeping the whole object in `values` for other readers. Load reads a file, hands
 * its text and folder to FromText, and puts the file's path before any reason that comes back. The
 * first bad value ends the work, so a caller gets a filled Config or nothing.
 */
#include "app/config.h"

#include "platform/files.h"

namespace app {

std::optional<Config> Config::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Config> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    const auto text = platform::ReadFile(file);
    if (!text) return fail("cannot be read");
    std::string why;
    auto config = FromText(*text, file.parent_path(), &why);
    if (!config) return fail(why);
    return config;
}

std::optional<Config> Config::FromText(std::string_view text, const std::filesystem::path& folder,
                                       std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Config> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string why;
    const auto parsed = platform::ParseJson(text, platform::JsonLimits{}, &why);
    if (!parsed) return fail("is not a JSON object: " + why);
    const platform::Json& j = *parsed;
    if (!j.is_object()) return fail("is not a JSON object");
    Config config;
    // Kept as written: `values` still holds a relative assetsFolder after the field below has been
    // resolved.
    config.values = j;
    if (j.contains("assetsFolder")) {
        if (!j["assetsFolder"].is_string()) return fail("\"assetsFolder\" is a path");
        config.assetsFolder = j["assetsFolder"].get<std::string>();
        // Joined to the configuration file's folder: "content" named in /games/a.json becomes
        // /games/content.
        if (config.assetsFolder.is_relative()) config.assetsFolder = folder / config.assetsFolder;
    }
    if (j.contains("bootScene")) {
        if (!j["bootScene"].is_string() || j["bootScene"].get<std::string>().empty())
            return fail("\"bootScene\" is a scene name");
        config.bootScene = j["bootScene"].get<std::string>();
    }
    if (j.contains("frameRate")) {
        if (!j["frameRate"].is_number() || j["frameRate"].get<float>() <= 0)
            return fail("\"frameRate\" is a positive number");
        config.frameRate = j["frameRate"].get<float>();
    }
    return config;
}

}  // namespace app
