/*
 * Checks a parsed configuration against a fixed table of dotted key paths. CheckConfig hands the
 * root object to Walk, which builds each member's path, looks it up with Find and goes down into
 * an object when HasChildren finds entries below it. Unknown keys become warnings and the walk
 * goes on, while the first bad number or URL fills the error and ends the value checks.
 */
#include "app/config_keys.h"

#include <fmt/format.h>

#include "platform/http.h"

namespace app {

const std::vector<ConfigKey>& KnownConfigKeys() {
    using K = ConfigKey;
    // A nested key needs its parents listed too: without {"ads"}, Walk would stop at "ads" and
    // check nothing below it. The list is built once and stays put, so the pointers Find returns
    // remain valid.
    static const std::vector<ConfigKey> keys = {
        {"assetsFolder"},
        {"bootScene"},
        K::Number("frameRate", 1, 1000),
        {"packageName"},
        {"installedApps"},
        {"urlOpener"},
        {"termsUrl"},
        {"privacyUrl"},
        {"developer"},
        K::Number("screenDpi", 1, 2000),
        {"partner"},
        {"partner.baseUrl"},
        {"partner.key"},
        {"partner.secret"},
        {"partner.appId"},
        {"partner.packageName"},
        {"companionInstalled"},
        {"sharedStorageRoot"},
        {"storagePermission"},
        K::Url("backendUrl"),
        K::Url("databaseUrl"),
        K::Url("serverTimeUrl"),
        K::Url("nativeAdUrl"),
        {"saveCipher"},
        {"saveCipher.password1"},
        {"saveCipher.salt1"},
        {"saveCipher.password2"},
        {"saveCipher.salt2"},
        {"ads"},
        {"ads.googleId"},
        {"ads.partnerBannerAppId"},
        {"ads.partnerBannerPlacementId"},
        {"ads.simulation"},
        K::Number("ads.simulation.initSeconds", 0, 3600),
        K::Number("ads.simulation.loadSeconds", 0, 3600),
        K::Number("ads.simulation.adSeconds", 0, 3600),
        {"ads.simulation.result"},
        {"ads.simulation.fill"},
        {"ads.simulation.placements"},
        {"ads.simulation.placements.*"},
        K::Number("ads.simulation.placements.*.loadSeconds", 0, 3600),
        K::Number("ads.simulation.placements.*.adSeconds", 0, 3600),
        {"ads.simulation.placements.*.result"},
        {"ads.simulation.placements.*.fill"},
        {"ads.simulation.partnerBanner"},
        K::Number("ads.simulation.partnerBanner.loadSeconds", 0, 3600),
        {"ads.simulation.partnerBanner.fill"},
    };
    return keys;
}

namespace {

// Compares one dotted segment per turn, and both sides must run out together: "partner.*" would
// match "partner.key" but neither "partner" nor "partner.key.x".
bool Matches(std::string_view pattern, std::string_view path) {
    while (true) {
        const size_t p = pattern.find('.'), q = path.find('.');
        const std::string_view head = pattern.substr(0, p), key = path.substr(0, q);
        if (head != "*" && head != key) return false;
        if (p == std::string_view::npos || q == std::string_view::npos)
            return p == std::string_view::npos && q == std::string_view::npos;
        pattern.remove_prefix(p + 1);
        path.remove_prefix(q + 1);
    }
}

const ConfigKey* Find(const std::string& path) {
    for (const ConfigKey& key : KnownConfigKeys()) {
        if (Matches(key.path, path)) return &key;
    }
    return nullptr;
}

// Cuts the last segment off each listed key and matches the rest, so
// "ads.simulation.placements.*.fill" makes "ads.simulation.placements.x" a parent.
bool HasChildren(const std::string& path) {
    for (const ConfigKey& key : KnownConfigKeys()) {
        const std::string_view k = key.path;
        const size_t dot = k.rfind('.');
        if (dot != std::string_view::npos && Matches(k.substr(0, dot), path)) return true;
    }
    return false;
}

void Walk(const platform::Json& object, const std::string& prefix, ConfigCheck& check) {
    for (const auto& [name, value] : object.items()) {
        const std::string path = prefix.empty() ? name : prefix + "." + name;
        const ConfigKey* key = Find(path);
        if (!key) {
            check.warnings.push_back(fmt::format(
                "The configuration key \"{}\" is not one the game reads (misspelt?): ignored",
                path));
            // Skips the whole subtree, so an unknown object gives one warning, not one for each
            // key inside it.
            continue;
        }
        // Keeps the first error from being overwritten; later names at this level are still looked
        // up for warnings, but their objects are not entered.
        if (!check.error.empty()) continue;
        if (key->kind == ConfigKey::Kind::Number) {
            // The type test comes first, so a string fails before any conversion. Both bounds are
            // allowed: 1 and 1000 pass for "frameRate", 0.5 does not.
            const bool inRange = value.is_number() && value.get<double>() >= key->min &&
                                 value.get<double>() <= key->max;
            if (!inRange)
                check.error =
                    fmt::format("\"{}\" must be a number from {} to {}", path, key->min, key->max);
        } else if (key->kind == ConfigKey::Kind::Url) {
            if (!value.is_string()) {
                check.error = fmt::format("\"{}\" is a URL in a string", path);
            } else if (std::string why = platform::CheckHttpUrl(value.get<std::string>());
                       !why.empty()) {
                check.error = fmt::format("\"{}\" cannot be used: {}", path, why);
            }
        } else if (value.is_object() && HasChildren(path)) {
            Walk(value, path, check);
        }
    }
}

}  // namespace

ConfigCheck CheckConfig(const platform::Json& values) {
    ConfigCheck check;
    // A root that is not an object gives no warnings and no error.
    if (values.is_object()) Walk(values, "", check);
    return check;
}

}  // namespace app
