#include "devservices/request_reader.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <string_view>

namespace devservices {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Calls `line(name, value, start, end)` for each header line of `head` (the request line
// excluded); `start` and `end` are the line's offsets, its CRLF included.
template <class Fn>
void ForEachHeader(std::string_view head, Fn line) {
    size_t start = head.find("\r\n");
    while (start != std::string_view::npos && start + 2 < head.size()) {
        start += 2;
        size_t end = head.find("\r\n", start);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view text = head.substr(start, end - start);
        const size_t colon = text.find(':');
        if (colon != std::string_view::npos)
            line(Trim(text.substr(0, colon)), Trim(text.substr(colon + 1)), start, end + 2);
        start = end;
    }
}

// A short answer written straight to the socket before closing it: the client is told why.
void Refuse(int fd, long status) {
    const char* reason = status == 413   ? "Payload Too Large"
                         : status == 431 ? "Request Header Fields Too Large"
                         : status == 411 ? "Length Required"
                         : status == 408 ? "Request Timeout"
                                         : "Bad Request";
    const std::string body = std::string("{\"error\":\"") + reason + "\"}";
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

long RequestSize(std::string_view bytes, const RequestLimits& limits) {
    const size_t end = bytes.find(kHeaderEnd);
    if (end == std::string_view::npos) return bytes.size() > limits.maxHeaderBytes ? -431 : 0;
    if (end > limits.maxHeaderBytes) return -431;
    const std::string_view head = bytes.substr(0, end + 2);
    bool bad = false, chunked = false, sized = false;
    size_t length = 0;
    ForEachHeader(head, [&](std::string_view name, std::string_view value, size_t, size_t) {
        if (SameName(name, "Transfer-Encoding")) chunked = true;
        if (!SameName(name, "Content-Length")) return;
        size_t n = 0;
        bad = bad || value.empty() || value.size() > 12;
        for (char c : value) {
            bad = bad || c < '0' || c > '9';
            n = n * 10 + static_cast<size_t>(c - '0');
        }
        bad = bad || (sized && n != length);
        sized = true;
        length = n;
    });
    if (bad) return -400;
    if (chunked) return -411;  // every client of ours sends a length
    if (length > limits.maxBodyBytes) return -413;
    const size_t total = end + kHeaderEnd.size() + length;
    return bytes.size() >= total ? static_cast<long>(total) : 0;
}

RequestReader::RequestReader(int listeningSocket, RequestLimits limits, Handoff handoff)
    : listener_(listeningSocket), limits_(limits), handoff_(std::move(handoff)) {}

RequestReader::~RequestReader() {
    Stop();
    // Only now: workers finishing an answer after Stop still wake through it.
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool RequestReader::Start(std::string* error) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        if (error) *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void RequestReader::Return(Connection connection) {
    connection.buffer.erase(0, connection.requestSize);
    connection.requestSize = 0;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            returned_.push_back(std::move(connection));
            connection.fd = -1;
        }
    }
    if (connection.fd >= 0) ::close(connection.fd);
    Wake();
}

void RequestReader::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    for (auto& c : returned_) ::close(c.fd);
    returned_.clear();
}

void RequestReader::Wake() {
    const uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

bool RequestReader::ReadMore(Reading& r) {
    char chunk[16 * 1024];
    while (true) {
        const ssize_t n = ::recv(r.connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            r.connection.buffer.append(chunk, static_cast<size_t>(n));
            if (r.connection.buffer.size() > limits_.maxHeaderBytes + limits_.maxBodyBytes) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;  // closed by the client, or a socket error
    }
    return true;
}

RequestReader::State RequestReader::Check(Reading& r) {
    std::string& buffer = r.connection.buffer;
    if (const size_t end = buffer.find(kHeaderEnd); end != std::string::npos) {
        // The worker answers at once; a client waiting for "100 Continue" is told here, so
        // its body comes now, and the header goes so that nobody says it again.
        size_t from = 0, to = 0;
        bool wantsContinue = false;
        ForEachHeader(std::string_view(buffer).substr(0, end + 2),
                      [&](std::string_view name, std::string_view value, size_t a, size_t b) {
                          if (to != 0 || !SameName(name, "Expect")) return;
                          wantsContinue = SameName(value, "100-continue");
                          from = a;
                          to = b;
                      });
        if (to != 0) buffer.erase(from, to - from);
        if (wantsContinue) {
            constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            (void)::send(r.connection.fd, kContinue.data(), kContinue.size(),
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    const long size = RequestSize(buffer, limits_);
    if (size < 0) {
        Refuse(r.connection.fd, -size);
        return State::Refused;
    }
    r.connection.requestSize = static_cast<size_t>(size);
    return size > 0 ? State::Ready : State::Incomplete;
}

void RequestReader::Run() {
    std::list<Reading> reading;
    std::vector<pollfd> fds;
    auto close = [](Reading& r) { ::close(r.connection.fd); };
    while (true) {
        std::vector<Connection> back;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            back.swap(returned_);
        }
        for (auto& c : back) {
            Reading r{std::move(c), Clock::now() + limits_.deadline};
            // A pipelined request may already be here in full.
            const State state = r.connection.buffer.empty() ? State::Incomplete : Check(r);
            if (state == State::Ready) {
                handoff_(std::move(r.connection));
            } else if (state == State::Refused) {
                close(r);
            } else {
                reading.push_back(std::move(r));
            }
        }
        fds.clear();
        fds.push_back({wakeFd_, POLLIN, 0});
        const bool room = reading.size() < limits_.maxReading;
        fds.push_back({room ? listener_ : -1, POLLIN, 0});
        for (const auto& r : reading) fds.push_back({r.connection.fd, POLLIN, 0});
        auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        for (const auto& r : reading) next = std::min(next, r.deadline);
        const int waitMs = static_cast<int>(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1));
        if (::poll(fds.data(), fds.size(), waitMs) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(wakeFd_, &count, sizeof count);
        }
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                int yes = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                reading.push_back({Connection{fd, {}, 0}, Clock::now() + limits_.deadline});
            }
        }
        now = Clock::now();
        size_t i = 2;
        for (auto it = reading.begin(); it != reading.end(); ++i) {
            Reading& r = *it;
            const short events =
                i < fds.size() && fds[i].fd == r.connection.fd ? fds[i].revents : 0;
            bool keep = true;
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                const State state = ReadMore(r) ? Check(r) : State::Refused;
                if (state == State::Ready) {
                    handoff_(std::move(r.connection));
                    it = reading.erase(it);
                    continue;
                }
                keep = state == State::Incomplete;
            }
            if (keep && now >= r.deadline) {
                // Too slow, or idle since its last answer: a connection cannot keep its slot.
                if (!r.connection.buffer.empty()) Refuse(r.connection.fd, 408);
                keep = false;
            }
            if (!keep) {
                close(r);
                it = reading.erase(it);
                continue;
            }
            ++it;
        }
    }
    for (auto& r : reading) close(r);
}

}  // namespace devservices
