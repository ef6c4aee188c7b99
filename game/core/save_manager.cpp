#include "game/core/save_manager.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/foundations/reference_clock.h"
#include "platform/files.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveFailedHeader = "Not saved";
constexpr const char* kSaveFailedText =
    "Your progress could not be saved on this device. The game keeps it and tries again "
    "at your next change.";

fs::path DataFolder() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().Config().dataFolder
                                        : fs::path();
}

// Set on the writer's thread when a save fails; the save manager tells the player on the
// main thread.
std::atomic<bool> g_writeFailed{false};

platform::BackgroundWriter& Writer() {
    static platform::BackgroundWriter writer;
    static const bool configured = [] {
        writer.SetErrorHandler([](const std::string& error) {
            engine::Log::Error("Unable to write save: {0}", error);
            g_writeFailed = true;
        });
        return true;
    }();
    (void)configured;
    return writer;
}

// "2026-12-23T14:45:00Z" becomes "20261223T144500Z", for a file name.
std::string CompactTimestamp(platform::DateTime t) {
    std::string text = t.ToText();
    if (auto dot = text.find('.'); dot != std::string::npos) text.erase(dot, text.size() - dot - 1);
    std::erase_if(text, [](char c) { return c == '-' || c == ':'; });
    return text;
}

struct RecordOwner {
    int rank;
    std::type_index type;
    PlayerRecordHooks* (*find)();
};

std::vector<RecordOwner>& RecordOwners() {
    static std::vector<RecordOwner> owners;
    return owners;
}

std::function<void()>& CloudCopy() {
    static std::function<void()> copy;
    return copy;
}

/// hook(owner) for every registered owner that has a manager now, in rank order. An owner that
/// is not loaded has nothing to take or give.
template <class Hook>
void ForEachOwner(Hook hook) {
    for (const RecordOwner& owner : RecordOwners()) {
        if (PlayerRecordHooks* manager = owner.find()) hook(*manager);
    }
}

}  // namespace

void SaveManager::AddOwner(int rank, std::type_index type, FindOwner find) {
    auto& owners = RecordOwners();
    if (std::any_of(owners.begin(), owners.end(), [&](const auto& o) { return o.type == type; }))
        return;
    const auto at = std::upper_bound(owners.begin(), owners.end(), rank,
                                     [](int r, const RecordOwner& o) { return r < o.rank; });
    owners.insert(at, {rank, type, find});
}

void SaveManager::SetCloudCopy(std::function<void()> copy) {
    CloudCopy() = std::move(copy);
}

game::PlayerSave& PlayerRecordOf(ManagerRef<SaveManager>& saves) {
    if (SaveManager* manager = saves.Get()) return manager->PlayerSave();
    static game::PlayerSave detached;
    detached = game::PlayerSave{};
    return detached;
}

std::string SaveManager::MakePath(std::string_view fileName, std::string_view suffix) {
    return (DataFolder() / (std::string(fileName) + std::string(suffix))).string();
}

bool SaveManager::HasFile(std::string_view fileName) {
    if (DataFolder().empty()) return false;
    FlushWrites();
    std::error_code ec;
    return fs::is_regular_file(MakePath(fileName, ".sav"), ec) ||
           Writer().Unwritten(MakePath(fileName, ".sav"));
}

void SaveManager::DeleteFile(std::string_view fileName) {
    FlushWrites();
    Writer().Forget(MakePath(fileName, ".sav"));
    std::error_code ec;
    fs::remove(MakePath(fileName, ".sav"), ec);
    if (ec) engine::Log::Error("{0}", ec.message());
}

std::string SaveManager::KeepDamagedFile(std::string_view fileName) {
    FlushWrites();
    const std::string stem =
        std::string(fileName) + ".damaged-" + CompactTimestamp(platform::DateTime::NowUtc());
    std::string keptAs = stem;
    std::error_code ec;
    for (int n = 2; fs::exists(MakePath(keptAs, ".sav"), ec); ++n)
        keptAs = stem + "-" + std::to_string(n);
    fs::rename(MakePath(fileName, ".sav"), MakePath(keptAs, ".sav"), ec);
    if (ec) {
        engine::Log::Error("Unable to keep the damaged save {0} aside: {1}", fileName,
                           ec.message());
        return "";
    }
    return keptAs + ".sav";
}

bool SaveManager::FlushWrites() {
    return Writer().Flush();
}

bool SaveManager::IsWriting(std::string_view fileName) {
    return Writer().Busy(MakePath(fileName, ".sav"));
}

bool SaveManager::IsUnwritten(std::string_view fileName) {
    return Writer().Unwritten(MakePath(fileName, ".sav")).has_value();
}

void SaveManager::Update() {
    // Once per run: the change stays in memory and every later change tries again, so
    // there is nothing new to say after the first time.
    if (!g_writeFailed.exchange(false) || toldWriteFailure) return;
    toldWriteFailure = true;
    if (GameManager* game = gameManager.Get())
        game->SetMsgPopup(kSaveFailedHeader, kSaveFailedText, "default");
}

void SaveManager::WriteBytes(std::string_view fileName, std::string bytes) {
    if (DataFolder().empty()) {
        engine::Log::Error("Unable to write save {0}: the game has no data folder", fileName);
        return;
    }
    Writer().Write(MakePath(fileName, ".sav"), std::move(bytes));
}

std::optional<std::string> SaveManager::ReadBytes(std::string_view fileName) {
    if (!HasFile(fileName)) {
        engine::Log::Warning("Unable to find save: {0}", fileName);
        return std::nullopt;
    }
    // A save that could not be written is still what was last saved.
    if (auto unwritten = Writer().Unwritten(MakePath(fileName, ".sav"))) return unwritten;
    auto bytes = platform::ReadFile(MakePath(fileName, ".sav"));
    if (!bytes) engine::Log::Error("Unable to read save {0}: the file cannot be opened", fileName);
    return bytes;
}

std::string SaveManager::MakePlayerSaveData() const {
    return json_record::ToText(playerSave);
}

void SaveManager::SavePlayerData(bool localOnly) {
    SaveData(playerSave, kPlayerData, false);
    if (!localOnly && CloudCopy()) CloudCopy()();
}

void SaveManager::LoadPlayer(game::PlayerSave loadedData) {
    playerSave = std::move(loadedData);
    ForEachOwner([this](PlayerRecordHooks& owner) { owner.LoadSavedData(playerSave); });
    SavePlayerData(true);
    engine::Log::Info("Player Loaded!");
    if (ReferenceClock::Get().HasServerTime()) {
        ApplyTimedData();
    } else if (!timedDataPending) {
        // At start the record comes before the server time: dates compared now would be
        // compared with the minimum date-time. A record applied meanwhile waits too.
        timedDataPending = true;
        StartRoutine(WaitForServerTimeCR());
    }
}

engine::Routine SaveManager::WaitForServerTimeCR() {
    co_await engine::WaitUntil([] { return ReferenceClock::Get().HasServerTime(); });
    timedDataPending = false;
    ApplyTimedData();
}

void SaveManager::ApplyTimedData() {
    ForEachOwner([this](PlayerRecordHooks& owner) { owner.LoadTimedData(playerSave); });
    SavePlayerData(true);
}

void SaveManager::CreateNewPlayer() {
    DeleteFile(kPlayerData);
    playerSave = game::PlayerSave{};
    ForEachOwner([this](PlayerRecordHooks& owner) { owner.NewPlayerData(playerSave); });
    SaveData(playerSave, kPlayerData, false);
}

void SaveManager::Awake() {
    // Temporary files left by a write that a crash interrupted (the file each was meant to
    // replace is intact). Once per run and folder, before this run's first write there: later
    // ones could catch a write of this run in flight.
    static std::set<fs::path> cleared;
    const fs::path folder = DataFolder();
    if (folder.empty() || !cleared.insert(folder).second) return;
    platform::RemoveStaleTempFiles(folder);
}

void SaveManager::Start() {
    BaseManager::Start();
    if (!HasFile(kPlayerData)) {
        CreateNewPlayer();
        return;
    }
    auto loaded = LoadFile<game::PlayerSave>(kPlayerData, false);
    if (!loaded) {
        const std::string keptAs = KeepDamagedFile(kPlayerData);
        engine::Log::Error(
            "The saved player could not be read: kept it as {0} and started a new player",
            keptAs.empty() ? std::string("nothing") : keptAs);
        CreateNewPlayer();
        return;
    }
    LoadPlayer(std::move(*loaded));
}

void SaveManager::Register(engine::Registry& r) {
    engine::RegisterComponent<SaveManager>(r, "SaveManager");
}

}  // namespace game
