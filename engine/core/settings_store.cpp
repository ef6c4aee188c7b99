/*
 * Loads a JSON object into a map of typed values, answers typed reads from memory, and hands the
 * whole map to a background writer after a change. Open sets the path, creates the writer and
 * fills the map; until it has run, setters change memory only and write nothing. Setters and
 * deletions go through Changed, which serialises the map, while getters return the caller's
 * default when a key is absent or holds a kind they do not accept.
 */
#include "engine/core/settings_store.h"

#include <algorithm>
#include <climits>

#include "engine/log.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/json.h"

namespace engine {

SettingsStore::SettingsStore() = default;
// Defined here because the header only forward-declares BackgroundWriter, and unique_ptr needs the
// complete type to destroy it.
SettingsStore::~SettingsStore() = default;

void SettingsStore::Open(const std::filesystem::path& file) {
    // Set before reading, so later changes are written even when the file is missing or damaged.
    file_ = file;
    values_.clear();
    if (!writer_) {
        writer_ = std::make_unique<platform::BackgroundWriter>();
        writer_->SetErrorHandler(
            [](const std::string& error) { Log::Error("Settings not saved: {}", error); });
    }
    auto text = platform::ReadFile(file);
    if (!text) return;
    const auto parsed = platform::ParseJson(*text);
    const platform::Json j = parsed ? *parsed : platform::Json();
    if (!parsed || !j.is_object()) {
        const std::filesystem::path aside = KeepAside(file);
        Log::Error("Settings file {} is damaged; kept as {} and starting from defaults",
                   file.string(), aside.empty() ? std::string("nothing") : aside.string());
        return;
    }
    for (const auto& [key, value] : j.items()) {
        // The range is checked as 64-bit before narrowing: 3000000000 fits no branch and is
        // skipped with the warning.
        if (value.is_number_integer() && value.get<int64_t>() >= INT_MIN &&
            value.get<int64_t>() <= INT_MAX)
            values_[key] = value.get<int>();
        else if (value.is_number_float())
            values_[key] = value.get<float>();
        else if (value.is_string())
            values_[key] = value.get<std::string>();
        else
            Log::Warning("Setting \"{}\" in {} is not a number or a text: ignored", key,
                         file.string());
    }
}

// "settings.json.damaged-20261223T144500Z", with "-2", "-3" ... so that an earlier one is
// never overwritten; empty when the file could not be moved.
std::filesystem::path SettingsStore::KeepAside(const std::filesystem::path& file) {
    std::string stamp = platform::DateTime::NowUtc().ToText();
    // Cuts the fraction but keeps the final character: 2026-12-23T14:45:00.123Z becomes
    // 2026-12-23T14:45:00Z, and the next step makes it 20261223T144500Z.
    if (auto dot = stamp.find('.'); dot != std::string::npos)
        stamp.erase(dot, stamp.size() - dot - 1);
    std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
    const std::string stem = file.filename().string() + ".damaged-" + stamp;
    std::filesystem::path aside = file.parent_path() / stem;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = file.parent_path() / (stem + "-" + std::to_string(n));
    std::filesystem::rename(file, aside, ec);
    return ec ? std::filesystem::path() : aside;
}

void SettingsStore::WarnWrongKind(std::string_view key, const char* wanted) const {
    // emplace reports true only for a first insertion, so repeated reads of the same bad key stay
    // quiet.
    if (warnedKeys_.emplace(key).second)
        Log::Warning("Setting \"{}\" is not {}: using the default", key, wanted);
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int SettingsStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // There is no conversion from float: a stored 2.0 yields the fallback, whereas GetFloat
    // accepts a stored int.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    WarnWrongKind(key, "a whole number");
    return fallback;
}

float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    if (auto* v = std::get_if<int>(&it->second)) return static_cast<float>(*v);  // "1" for 1.0
    WarnWrongKind(key, "a number");
    return fallback;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    WarnWrongKind(key, "a text");
    return std::string(fallback);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    Changed();
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    values_[std::string(key)] = value;
    Changed();
}

void SettingsStore::SetString(std::string_view key, std::string value) {
    values_[std::string(key)] = std::move(value);
    Changed();
}

void SettingsStore::DeleteKey(std::string_view key) {
    // An absent key leaves the map as it was, so nothing is written.
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        Changed();
    }
}

void SettingsStore::DeleteAll() {
    values_.clear();
    Changed();
}

void SettingsStore::Flush() {
    if (writer_) writer_->Flush();
}

void SettingsStore::Changed() {
    if (file_.empty() || !writer_) return;
    // Starts as an object, not null, so that after DeleteAll the file holds {}, which Open
    // accepts; null would be treated as damaged.
    platform::Json j = platform::Json::object();
    for (const auto& entry : values_) {
        std::visit([&](const auto& v) { j[entry.first] = v; }, entry.second);
    }
    writer_->Write(file_, j.dump());
}

}  // namespace engine
