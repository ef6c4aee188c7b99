#include "engine/log.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace engine {
namespace {

struct Sinks {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> list;
};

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
    if (level < minimum_) return;
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    if (level == LogLevel::Info) {
        fmt::print(out, "{}\n", line);
    } else {
        fmt::print(out, "[{}] {}\n", LogLevelName(level), line);
    }
    std::fflush(out);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    fmt::print(file_, "{} [{}] {}\n", stamp, LogLevelName(level), line);
    std::fflush(file_);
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
    std::erase(sinks.list, sink);
}

void Log::Write(LogLevel level, std::string_view line) {
    auto& sinks = AllSinks();
    std::lock_guard lock(sinks.mutex);
    for (auto& sink : sinks.list) sink->Write(level, line);
}

}  // namespace engine
