#pragma once
// File access for the game's data folder. Replacing a file is atomic: a reader sees the old
// content or the new one, never a mix, even across a crash or power loss.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

namespace fs = std::filesystem;

/// The per-user data folder: $XDG_DATA_HOME/galerun, else ~/.local/share/galerun.
fs::path DefaultDataFolder();

/// Creates the folder and its parents; false (with a reason) when that fails, with
/// `diskFull` set when it failed for want of space (or of the user's quota).
bool EnsureFolder(const fs::path& folder, std::string* error = nullptr, bool* diskFull = nullptr);

/// Files the game reads are small; anything larger is not one of them.
inline constexpr size_t kMaxReadBytes = 16 << 20;

/// Whole file contents, or nothing when it cannot be read, is not a regular file (a FIFO or
/// a device in its place is never opened for a blocking read) or holds more than
/// `maxBytes`.
std::optional<std::string> ReadFile(const fs::path& path, size_t maxBytes = kMaxReadBytes);

/// Makes an existing regular file readable by its owner only (a file an earlier version
/// left open to others); a missing one is left missing.
void MakeOwnerOnly(const fs::path& path);

/// Writes `bytes` to a temporary file beside `path`, syncs it, and renames it over `path`,
/// then syncs the folder. False (with a reason) on any failure; the old file is then intact.
bool AtomicWriteFile(const fs::path& path, std::string_view bytes, std::string* error = nullptr);

/// Removes temporary files that an interrupted AtomicWriteFile left in `folder`.
void RemoveStaleTempFiles(const fs::path& folder);

/// Why an existing file cannot be read ("" when it is missing or readable): a folder or
/// something else that is not a regular file in its place, too large, or no permission.
std::string UnreadableReason(const fs::path& path);

/// An exclusive hold on a lock file for the object's lifetime, so two processes never share
/// what it guards. The system drops it if the process dies.
class FileLock {
public:
    /// The hold, or nothing (with a reason) when another process holds it (`heldElsewhere`
    /// set) or the file cannot be opened (a read-only folder; a full disk, with `diskFull`
    /// set: the file could not be made, so nobody holds it).
    static std::unique_ptr<FileLock> TryAcquire(const fs::path& file, std::string* error,
                                                bool* heldElsewhere = nullptr,
                                                bool* diskFull = nullptr);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

/// Runs AtomicWriteFile on a worker thread, in submission order, so the frame never waits
/// for the disk. A newer write of the same path replaces a queued older one. A write that
/// fails (a full disk) is kept in memory and tried again with the next write, until it
/// lands or a newer write of its path replaces it.
class BackgroundWriter {
public:
    BackgroundWriter();
    ~BackgroundWriter();  ///< Flushes what is queued.
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    /// Called on the worker thread with the reason when a write fails.
    using ErrorHandler = std::function<void(const std::string& error)>;
    void SetErrorHandler(ErrorHandler handler);

    void Write(fs::path path, std::string bytes);
    /// Blocks until every queued write has been tried; false when one is not on disk.
    bool Flush();
    /// The bytes of a write of `path` that failed and waits for its retry, if any.
    std::optional<std::string> Unwritten(const fs::path& path);
    /// A write of `path` is queued or under way.
    bool Busy(const fs::path& path);
    /// Forgets a failed write of `path` (the file is being deleted).
    void Forget(const fs::path& path);

private:
    void Run();
    struct Job {
        fs::path path;
        std::string bytes;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::deque<Job> failed_;  ///< failed writes, retried with the next write
    ErrorHandler onError_;
    bool busy_ = false;
    fs::path busyPath_;  ///< the file being written while busy_
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace platform
