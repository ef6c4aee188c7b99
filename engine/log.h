#pragma once
// The game's log: plain text lines at three levels, formatted with fmt's positional
// placeholders ("{0} not found in scene!"). Safe to call from any thread.
//
// Log lines carry text from outside (server answers, push senders, file contents), so every
// line is made safe once before any sink sees it: control characters are escaped ("\n",
// "\x1b"), so no text can forge a line of its own, and a line is cut at kMaxLogLineBytes.
#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

constexpr size_t kMaxLogLineBytes = 2048;

/// `line` with control characters escaped and cut to kMaxLogLineBytes (whole characters).
std::string SafeLogLine(std::string_view line);

std::string_view LogLevelName(LogLevel level);

/// Receives every line written to the log.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

/// Standard output for information, standard error for warnings and errors. A line `hide`
/// holds true for stays out of the terminal (other sinks, such as the log file, still get it).
class ConsoleSink : public LogSink {
public:
    using Filter = std::function<bool(LogLevel level, std::string_view line)>;
    explicit ConsoleSink(LogLevel minimum = LogLevel::Info, Filter hide = {})
        : minimum_(minimum), hide_(std::move(hide)) {}
    void Write(LogLevel level, std::string_view line) override;

private:
    LogLevel minimum_;
    Filter hide_;
};

/// Appends timestamped lines to a file readable by its owner only; the file is flushed
/// after every line so a crash leaves the last lines on disk. Past `maxBytes` the file is
/// rotated: "x.log" becomes "x.log.1", "x.log.1" becomes "x.log.2", ... up to `keep` old files.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path, size_t maxBytes = 4 << 20, int keep = 3);
    ~FileSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view line) override;

private:
    void Open();
    void Rotate();

    std::string path_;
    size_t maxBytes_;
    int keep_;
    size_t size_ = 0;
    std::FILE* file_ = nullptr;
};

/// Keeps lines in memory for tests to assert on.
class CaptureSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view line) override;
    std::vector<Line> Lines() const;
    /// True when a line of that level equals `text` exactly.
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

class Log {
public:
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void Write(LogLevel level, std::string_view line);

    template <class... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
};

/// Adds a sink for the lifetime of the scope.
class ScopedLogSink {
public:
    explicit ScopedLogSink(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) {
        Log::AddSink(sink_);
    }
    ~ScopedLogSink() { Log::RemoveSink(sink_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    std::shared_ptr<LogSink> sink_;
};

}  // namespace engine
