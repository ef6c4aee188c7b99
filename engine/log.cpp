/*
 * Hands log lines to a process-wide list of sinks: a line is escaped and cut once, then given to
 * the sinks in the order they were added, all under one lock. That lock also serialises the
 * console and file sinks, which have none of their own; the capture sink locks for itself because
 * its lines are read from outside the log. A sink must not log from its own Write, since the lock
 * is not recursive.
 */
#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

namespace engine {
namespace {

struct Sinks {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> list;
};

// A local static is built on first use, so code that logs while other statics are being
// initialised finds the list ready.
Sinks& AllSinks() {
    static Sinks sinks;
    return sinks;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void ConsoleSink::Write(LogLevel level, std::string_view line) {
    // Relies on the enum's order Info < Warning < Error; an empty filter hides nothing.
    if (level < minimum_ || (hide_ && hide_(level, line))) return;
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    if (level == LogLevel::Info) {
        fmt::print(out, "{}\n", line);
    } else {
        fmt::print(out, "[{}] {}\n", LogLevelName(level), line);
    }
    std::fflush(out);
}

std::string SafeLogLine(std::string_view line) {
    std::string out;
    out.reserve(std::min(line.size(), kMaxLogLineBytes) + 16);
    size_t i = 0;
    for (; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // Cut before a character that would not fit, never inside one.
        const bool starts = (c & 0xC0) != 0x80;
        // Four bytes is the longest single step, an escape such as \x1b or a four-byte UTF-8
        // character, so a new one starts only while out holds at most 2044 of the 2048 bytes. The
        // note about the rest is added past the limit.
        if (starts && out.size() + 4 > kMaxLogLineBytes) break;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < line.size()) out += fmt::format("... ({} more bytes)", line.size() - i);
    return out;
}

FileSink::FileSink(const std::string& path, size_t maxBytes, int keep)
    : path_(path), maxBytes_(maxBytes), keep_(keep) {
    Open();
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Open() {
    // Owner-only: the log holds the player's backend id and push token.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    // The file may already hold lines from an earlier run, which count towards the rotation limit.
    size_ = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    file_ = ::fdopen(fd, "a");
    // Once fdopen succeeds the stream owns the descriptor; only on failure must it be closed here.
    if (!file_) ::close(fd);
}

void FileSink::Rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    // Oldest first, so no file is overwritten before it has moved: with keep 3, .2 replaces .3, .1
    // becomes .2 and the log becomes .1. Errors are ignored, as the older files may not exist yet.
    for (int i = keep_; i >= 1; --i) {
        const std::string from = i == 1 ? path_ : path_ + "." + std::to_string(i - 1);
        std::filesystem::rename(from, path_ + "." + std::to_string(i), ec);
    }
    if (keep_ <= 0) std::filesystem::remove(path_, ec);
    Open();
}

void FileSink::Write(LogLevel level, std::string_view line) {
    // The 40 covers the stamp, level and punctuation, 32 bytes for a warning. An empty file is not
    // rotated, so a line longer than the limit is still written.
    if (file_ && size_ > 0 && size_ + line.size() + 40 > maxBytes_) Rotate();
    if (!file_) return;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    const std::string text = fmt::format("{} [{}] {}\n", stamp, LogLevelName(level), line);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
    size_ += text.size();
}

void CaptureSink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(line)});
}

std::vector<CaptureSink::Line> CaptureSink::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool CaptureSink::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.level == level && l.text == text; });
}

size_t CaptureSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const Line& l) { return l.level == level; }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& sinks = AllSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.list.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& sinks = AllSinks();
    std::lock_guard lock(sinks.mutex);
    // Sinks are compared by pointer. Log::Write holds the same lock, so no log call is still
    // inside the sink once this returns.
    std::erase(sinks.list, sink);
}

void Log::Write(LogLevel level, std::string_view line) {
    const std::string safe = SafeLogLine(line);
    auto& sinks = AllSinks();
    std::lock_guard lock(sinks.mutex);
    for (auto& sink : sinks.list) sink->Write(level, safe);
}

}  // namespace engine
