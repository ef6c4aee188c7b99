/*
 * Reads, replaces and locks files through POSIX calls, and runs the replacing on a background
 * thread. A write fills a temporary file beside the target and renames it into place, so a reader
 * finds the old content or the new, not a mix. BackgroundWriter queues such writes as jobs for its
 * worker, with one mutex over the queue, the failed jobs and the busy mark. A failed job is kept
 * with its bytes until a later Write queues it again, a newer write of its path replaces it, or
 * Forget drops it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::string_view kTempMarker = ".tmp-";

// A used-up disk quota counts as a full disk too.
bool IsNoSpace(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// Reads errno, so it has to run before any cleanup call that may change it; callers build the text
// before they close the descriptor.
std::string Errno(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// One write may take only part of the bytes: if 4 of 10 are accepted, the loop goes on with the
// other 6. On failure errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own fsync for the new name to
// survive a power loss.
bool SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// A variable that is set but empty counts as unset. With only HOME=/home/me the result is
// /home/me/.local/share/galerun. Nothing is created here.
fs::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "galerun";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "galerun";
    return fs::current_path() / "galerun-data";
}

bool EnsureFolder(const fs::path& folder, std::string* error, bool* diskFull) {
    if (diskFull) *diskFull = false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An error does not matter if the folder is there anyway.
    if (ec && !fs::is_directory(folder)) {
        if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
        if (diskFull) *diskFull = IsNoSpace(ec.value());
        return false;
    }
    return true;
}

namespace {

// Opens `path` for reading without blocking (a FIFO would wait for a writer) and only when
// it is a regular file of at most `maxBytes`; -1 with the reason otherwise.
int OpenRegular(const fs::path& path, size_t maxBytes, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // The check is made on the open descriptor, not the path, so it describes the very file that
    // will be read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        *why = "it is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

// An empty file gives an empty string; nothing means it could not be opened, is not a regular
// file, is over the cap or failed while being read.
std::optional<std::string> ReadFile(const fs::path& path, size_t maxBytes) {
    std::string why;
    const int fd = OpenRegular(path, maxBytes, &why);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char chunk[64 * 1024];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // The negative case is tested first, so the cast sees only real counts. With a cap of 10
        // and 8 bytes held, a chunk of 3 makes 11 and the whole read is given up, not cut short.
        if (n < 0 || bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return std::nullopt;  // a read error, or it grew past the cap meanwhile
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Clears the group and other bits and keeps the owner's: 0644 becomes 0600. A symbolic link is
// left alone, and failures are silent.
void MakeOwnerOnly(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::fchmod(fd, info.st_mode & 0700);
    ::close(fd);
}

bool AtomicWriteFile(const fs::path& path, std::string_view bytes, std::string* error) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The process id and the counter keep two writers of one path from sharing a temporary file.
    // It sits in the target's folder because rename cannot cross file systems.
    const fs::path temp = folder / (path.filename().string() + std::string(kTempMarker) +
                                    std::to_string(::getpid()) + "-" + std::to_string(counter++));
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(Errno("open " + temp.string()));
    if (!WriteAll(fd, bytes)) {
        std::string why = Errno("write " + temp.string());
        ::close(fd);
        return fail(why);
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the new
    // name on an empty or partial file.
    if (::fsync(fd) != 0) {
        std::string why = Errno("fsync " + temp.string());
        ::close(fd);
        return fail(why);
    }
    if (::close(fd) != 0) return fail(Errno("close " + temp.string()));
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(Errno("rename to " + path.string()));
    if (!SyncFolder(folder)) {
        // The new content is in place; only its durability across a power loss is unsure.
        if (error) *error = Errno("fsync folder " + folder.string());
        return false;
    }
    return true;
}

// An empty text means the file is missing, its status cannot be read, or it opens within the size
// cap. The content itself is not read.
std::string UnreadableReason(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return {};
    std::string why;
    const int fd = OpenRegular(path, kMaxReadBytes, &why);
    if (fd < 0) return why;
    ::close(fd);
    return {};
}

std::unique_ptr<FileLock> FileLock::TryAcquire(const fs::path& file, std::string* error,
                                               bool* heldElsewhere, bool* diskFull) {
    if (heldElsewhere) *heldElsewhere = false;
    if (diskFull) *diskFull = false;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (diskFull) *diskFull = IsNoSpace(errno);
        if (error) *error = Errno("open " + file.string());
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. The kernel ties the lock to this
    // open descriptor, so it also ends if the process dies, and the file left on disk does not
    // mean it is held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (error) *error = held ? "another process holds it" : Errno("lock");
        if (heldElsewhere) *heldElsewhere = held;
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    ::close(fd_);  // drops the lock
}

// Matches the marker alone, whichever process made the file, so it belongs before any writing in
// the folder starts.
void RemoveStaleTempFiles(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) &&
            entry.path().filename().string().find(kTempMarker) != std::string::npos) {
            fs::remove(entry.path(), ec);
        }
    }
}

// The thread may enter Run at once, so the fields Run uses must be declared before worker_.
BackgroundWriter::BackgroundWriter() : worker_([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    Flush();
    {
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void BackgroundWriter::SetErrorHandler(ErrorHandler handler) {
    std::lock_guard lock(mutex_);
    onError_ = std::move(handler);
}

// A failed job is retried only here, when some write comes in; no timer does it. A path has at
// most one job waiting: with A and B queued, a new write of A swaps A's bytes and keeps its place,
// so the older bytes never reach the disk.
void BackgroundWriter::Write(fs::path path, std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        // The failed writes go first, in their order; this one replaces its own.
        std::erase_if(failed_, [&](const Job& job) { return job.path == path; });
        for (Job& job : failed_) {
            const bool queued = std::any_of(jobs_.begin(), jobs_.end(),
                                            [&](const Job& q) { return q.path == job.path; });
            if (!queued) jobs_.push_back(std::move(job));
        }
        failed_.clear();
        for (Job& job : jobs_) {
            if (job.path == path) {
                job.bytes = std::move(bytes);
                return;
            }
        }
        jobs_.push_back({std::move(path), std::move(bytes)});
    }
    wake_.notify_one();
}

// Waits for the job in progress as well, which has already left the queue. False means some failed
// write is still kept, perhaps from before this call.
bool BackgroundWriter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    return failed_.empty();
}

// Covers failed writes only; bytes still queued or being written are not found here.
std::optional<std::string> BackgroundWriter::Unwritten(const fs::path& path) {
    std::lock_guard lock(mutex_);
    for (const Job& job : failed_) {
        if (job.path == path) return job.bytes;
    }
    return std::nullopt;
}

bool BackgroundWriter::Busy(const fs::path& path) {
    std::lock_guard lock(mutex_);
    return (busy_ && busyPath_ == path) ||
           std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& q) { return q.path == path; });
}

void BackgroundWriter::Forget(const fs::path& path) {
    std::lock_guard lock(mutex_);
    std::erase_if(failed_, [&](const Job& job) { return job.path == path; });
}

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Being awake with no jobs means stop_ is set; jobs still queued are written before the
        // thread ends.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        busyPath_ = job.path;
        // Copied so that it can be called without the mutex. It runs on this thread while busy_ is
        // set, so a handler that calls Flush would wait for itself forever.
        ErrorHandler onError = onError_;
        lock.unlock();
        std::string error;
        const bool written = AtomicWriteFile(job.path, job.bytes, &error);
        if (!written && onError) onError(error);
        lock.lock();
        // Kept unless a newer write of the path came in meanwhile.
        const bool superseded = std::any_of(jobs_.begin(), jobs_.end(),
                                            [&](const Job& q) { return q.path == job.path; });
        // Recorded before busy_ is cleared, so a woken Flush already counts this failure.
        if (!written && !superseded) failed_.push_back(std::move(job));
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace platform
