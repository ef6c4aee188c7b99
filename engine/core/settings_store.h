#pragma once
// The key-value store for player settings ("SFX", "Music", "Vibrate", ...), kept as a JSON
// file in the data folder. Every change is written in the background at once.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace platform {
class BackgroundWriter;
}

namespace engine {

class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Reads the file and writes changes back to it. A damaged file is kept aside under a time
    /// stamp (never over an earlier one) and logged; a value of the wrong kind is warned about,
    /// here or when it is read.
    void Open(const std::filesystem::path& file);

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    /// Waits until every change is on disk.
    void Flush();

private:
    using Value = std::variant<int, float, std::string>;
    void Changed();
    static std::filesystem::path KeepAside(const std::filesystem::path& file);
    void WarnWrongKind(std::string_view key, const char* wanted) const;
    std::map<std::string, Value, std::less<>> values_;
    mutable std::set<std::string, std::less<>> warnedKeys_;  // one warning per key
    std::filesystem::path file_;
    std::unique_ptr<platform::BackgroundWriter> writer_;
};

}  // namespace engine
