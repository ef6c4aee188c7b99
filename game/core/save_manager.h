#pragma once
// The save store: one encrypted file per saved value in the data folder, named by its key plus
// ".sav" ("playerData.sav"), and the player record that the managers share.
//
// A file is replaced atomically (a temporary file beside it, synced, renamed over it), so a
// crash or power loss leaves the old content or the new one, never a mix or nothing. Writes
// go to a worker thread so that the frame never waits for the disk; every read, existence
// test and delete first waits for the queued writes, so the store always reads back what was
// last saved.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/fwd.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/player_save.h"
#include "game/foundations/save_codec.h"

namespace game {

class GameManager;

class SaveManager : public BaseManager<SaveManager> {
public:
    static constexpr const char* kPlayerData = "playerData";

    /// Data folder + "/" + fileName + suffix.
    static std::string MakePath(std::string_view fileName, std::string_view suffix);
    static bool HasFile(std::string_view fileName);
    /// Deletes the save; a missing file is fine, any other failure is logged.
    static void DeleteFile(std::string_view fileName);

    /// Stores one value: plain values as their text, records as JSON, then encrypted. Records
    /// are always JSON, whatever `isJson` says (no caller asks otherwise).
    template <class T>
    static void SaveData(const T& saveData, std::string_view fileName, bool isJson);
    /// Reads one value back; a missing or unreadable file is logged and gives the default.
    template <class T>
    static SaveValue<T> LoadFile(std::string_view fileName, bool isJson);
    /// The value inside the bytes of a save file, as LoadFile reads it.
    template <class T>
    static SaveValue<T> FromSaveBytes(std::string_view bytes, std::string_view fileName,
                                      bool isJson);
    template <class T>
    static constexpr bool IsNotJsonConvertible(const T& /*dataType*/) {
        return kIsPlainSave<T>;
    }

    /// Moves an unreadable save aside ("playerData.damaged-20261223T144500Z.sav") so that it is
    /// neither loaded nor overwritten; the new name, or "" when it could not be moved.
    static std::string KeepDamagedFile(std::string_view fileName);
    /// Waits until every queued write has been tried; false when a save is not on disk (it
    /// is kept in memory, read back from there and written again with the next save).
    static bool FlushWrites();
    /// A write of the save is queued or under way (a caller that must know it is on disk
    /// waits for this to end, frame by frame, instead of flushing).
    static bool IsWriting(std::string_view fileName);
    /// The last write of the save failed: it is kept in memory only.
    static bool IsUnwritten(std::string_view fileName);

    game::PlayerSave& PlayerSave() { return playerSave; }
    const game::PlayerSave& PlayerSave() const { return playerSave; }
    /// The JSON text of the active record (the cloud copy's payload).
    std::string MakePlayerSaveData() const;
    void SavePlayerData(bool localOnly);
    /// Makes `loadedData` the active record and hands it to the managers that keep state in it;
    /// their clock steps follow once the reference clock has the server time.
    void LoadPlayer(game::PlayerSave loadedData);
    /// Replaces the active record with a new player's and stores it.
    void CreateNewPlayer();

    /// Registers manager type T as an owner of part of the player record: LoadPlayer,
    /// CreateNewPlayer and the clock steps call its PlayerRecordHooks, lowest rank first, so
    /// that later owners see what earlier ones wrote. Registering a type again changes
    /// nothing. Ranks in use: 10 currency, 20 spin wheel, 30 items, 40 TVL.
    template <class T>
    static void AddRecordOwner(int rank) {
        AddOwner(rank, typeid(T), []() -> PlayerRecordHooks* { return T::FindInstance(); });
    }
    /// Set by the cloud subsystem: what SavePlayerData(false) does after the local write.
    static void SetCloudCopy(std::function<void()> copy);

    void Awake() override;
    void Start() override;
    /// Tells the player, once per run, that a save could not be written.
    void Update() override;

    static void Register(engine::Registry& r);

protected:
    void OnManagerQuit() override { FlushWrites(); }
    void OnManagerDestroy() override { FlushWrites(); }

private:
    using FindOwner = PlayerRecordHooks* (*)();
    static void AddOwner(int rank, std::type_index type, FindOwner find);

    static void WriteBytes(std::string_view fileName, std::string bytes);
    static std::optional<std::string> ReadBytes(std::string_view fileName);
    void ApplyTimedData();
    engine::Routine WaitForServerTimeCR();

    game::PlayerSave playerSave;
    bool timedDataPending = false;
    bool toldWriteFailure = false;
    ManagerRef<GameManager> gameManager;
};

/// The record `saves` holds, or a blank one while there is no save manager: reads see a new
/// player's values and writes are dropped (the missing manager has been logged once).
game::PlayerSave& PlayerRecordOf(ManagerRef<SaveManager>& saves);

template <class T>
void SaveManager::SaveData(const T& saveData, std::string_view fileName, bool /*isJson*/) {
    if (auto bytes = EncodeSave(saveData)) WriteBytes(fileName, std::move(*bytes));
}

template <class T>
SaveValue<T> SaveManager::LoadFile(std::string_view fileName, bool isJson) {
    auto bytes = ReadBytes(fileName);
    if (!bytes) return SaveValue<T>{};
    return FromSaveBytes<T>(*bytes, fileName, isJson);
}

template <class T>
SaveValue<T> SaveManager::FromSaveBytes(std::string_view bytes, std::string_view fileName,
                                        bool /*isJson*/) {
    return DecodeSave<T>(bytes, fileName);
}

}  // namespace game
