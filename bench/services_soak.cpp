// A soak of galerun-services: many players at once for some minutes, each doing what a game
// does (server time and tables, its record written and read back, analytics, push polls, the
// partner's balance, rewards and logins, a wrong secret now and then, and a reinstall: a new
// sign-up, push device and partner link). Every 30 s it prints the services' memory and the
// sizes of their databases and write-ahead logs; every answer is checked.
//   services_soak PATH/galerun-services [--minutes 10] [--clients 32] [--port 18787]
// A heavy load: it takes every core it can. Its data folder is removed at the end.
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::Json;

// The services run as a child process; once they answer, one thread per client plays rounds of
// requests over its own connection until a shared end time. Meanwhile the main thread prints
// samples of the counters, the child's memory and its file sizes. The players share only the
// addresses and secrets, which no longer change by then, and the atomic counters. The port here is
// the first of three in a row: 18787 for the backend gives 18788 for the partner and 18789 for the
// ads.
struct Settings {
    std::string services;
    int minutes = 10;
    int clients = 32;
    int port = 18787;
};

// Status stays 0 when the transfer itself fails, which matches no expected status and so counts as
// an error.
struct Answer {
    long status = 0;
    std::string body;
};

// One keep-alive connection's worth of requests, as a game's HTTP client makes them.
class Connection {
public:
    Connection() : curl_(curl_easy_init()) {}
    ~Connection() { curl_easy_cleanup(curl_); }
    // A copy would hold the same curl handle and clean it up a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Answer Call(const char* method, const std::string& url, const std::vector<std::string>& headers,
                const std::string& body = {}) {
        Answer answer;
        curl_slist* list = nullptr;
        for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
        list = curl_slist_append(list, "Content-Type: application/json");
        // Clears the options of the previous call but keeps the handle's open connections, which
        // is what lets requests reuse them.
        curl_easy_reset(curl_);
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method);
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
        // A service that hangs costs a player 30 seconds and an error, not the rest of the soak.
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
        // POSTFIELDS alone would imply POST; the custom method set above keeps a PUT a PUT. Curl
        // does not copy the body, which is fine as it outlives the transfer.
        if (std::string_view(method) != "GET") {
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Receive);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer.body);
        if (curl_easy_perform(curl_) == CURLE_OK)
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &answer.status);
        // Curl reads the caller's list during the transfer, so it is freed only afterwards.
        curl_slist_free_all(list);
        return answer;
    }

private:
    // Curl may deliver one body in several pieces, hence the append. Returning any other count
    // than the bytes given would abort the transfer.
    static size_t Receive(char* data, size_t size, size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
    }
    CURL* curl_;
};

// Written by every player thread and read by the sampler without a lock. Each value is exact, but
// a printed row may mix slightly different moments.
struct Counters {
    std::atomic<uint64_t> requests{0}, errors{0}, payments{0}, reinstalls{0};
};

// What the soak talks to: the services' addresses and secrets, read from their data folder.
struct Services {
    std::string backend, partner, ads;
    std::string admin;                    ///< the admin token header
    std::vector<std::string> partnerKey;  ///< the key and secret headers
    std::string appId;
};

// One simulated game on its own thread. Install sets the identity strings that Play sends, so it
// has to run first. The services and counters are held by reference and must outlive the thread,
// which main ensures by joining.
class Player {
public:
    Player(const Services& services, Counters& counters, int id)
        : s_(services), counters_(counters), id_(id) {}

    void Run(Clock::time_point until) {
        Install();
        for (int i = 0; Clock::now() < until; ++i) {
            Play(i);
            // Rounds 0 to 199 use the first identity, 200 to 399 the second, and so on.
            if (i % 200 == 199) Install();  // a reinstall: a new anonymous user
        }
    }

private:
    // Sends a request and counts it, and counts an error if the status differs. The answer is
    // returned either way, so a player carries on after a failure.
    Answer Expect(long status, const char* method, const std::string& url,
                  const std::vector<std::string>& headers, const std::string& body = {}) {
        Answer a = http_.Call(method, url, headers, body);
        ++counters_.requests;
        // The count goes up only on a mismatch, and its new value decides the printing: about the
        // first ten errors of all players together are shown, the rest only counted.
        if (a.status != status && ++counters_.errors <= 10)
            std::fprintf(stderr, "soak: %s %s: %ld %s\n", method, url.c_str(), a.status,
                         a.body.substr(0, 200).c_str());
        return a;
    }

    void Install() {
        ++counters_.reinstalls;
        // A body that does not parse becomes an empty object, so the identity ends up empty and
        // the requests that follow show the failure.
        const auto session =
            platform::ParseJson(
                Expect(200, "POST", s_.backend + "/v1/accounts:signUp", {}, "{}").body)
                .value_or(Json::object());
        uid_ = session.value("localId", "");
        bearer_ = "Authorization: Bearer " + session.value("idToken", "");
        const auto push = platform::ParseJson(
            Expect(200, "POST", s_.backend + "/push/register", {bearer_}, "{}").body);
        pushToken_ = push ? push->value("token", "") : "";
        Expect(200, "POST", s_.backend + "/push/subscribe", {bearer_},
               Json{{"token", pushToken_}, {"topic", "all"}}.dump());
        // Contains the new user's id, so each reinstall links a new device: player 3 with id abc
        // becomes SOAK-3-abc.
        device_ = "SOAK-" + std::to_string(id_) + "-" + uid_;
        const auto link =
            platform::ParseJson(Expect(200, "POST", s_.partner + "/admin/devices", {s_.admin},
                                       Json{{"device_id", device_}}.dump())
                                    .body);
        account_ = link ? link->value("account_id", "") : "";
    }

    // The round number picks the rarer requests. Round 0 sends them all; round 20 sends analytics,
    // a push poll, a reward and a login, but no wrong secret and no ad.
    void Play(int i) {
        Expect(200, "GET", s_.backend + "/GetTime", {});
        Expect(200, "GET", s_.backend + "/db/appVersion.json", {});
        const std::string record =
            Json{{"coins", i},
                 {"premium", i % 7},
                 {"level", i % 12},
                 {"name", device_},
                 {"inventory", Json::array({"magnet", "shield", "slowTime"})}}
                .dump();
        const std::string recordUrl = s_.backend + "/db/players/" + uid_ + ".json";
        Expect(200, "PUT", recordUrl, {bearer_}, record);
        // Compared as text, so key order and spacing must come back unchanged too. A GET with a
        // wrong status and another body counts as two errors.
        if (Expect(200, "GET", recordUrl, {}).body != record && ++counters_.errors <= 10)
            std::fprintf(stderr, "soak: %s does not read back its write\n", recordUrl.c_str());
        if (i % 10 == 0)
            Expect(204, "POST", s_.backend + "/mp/collect", {bearer_},
                   Json{{"client_id", uid_},
                        {"events", Json::array({{{"name", "level_end"}, {"params", {{"i", i}}}}})}}
                       .dump());
        if (i % 5 == 0)
            Expect(200, "GET", s_.backend + "/push/poll?token=" + pushToken_ + "&after=0&wait=0",
                   {});
        Expect(200, "GET", s_.partner + "/endpoints/balance", s_.partnerKey);
        if (i % 4 == 0) {
            const auto paid = platform::ParseJson(
                Expect(200, "POST", s_.partner + "/endpoints/reward", s_.partnerKey,
                       Json{{"user_id", account_}, {"reward", 0.01}}.dump())
                    .body);
            // A 200 is not enough to count as a payment; the body must say so.
            if (paid && paid->value("status", "") == "paid") ++counters_.payments;
        }
        if (i % 20 == 0)
            Expect(200, "POST", s_.partner + "/endpoints/login/device-id", s_.partnerKey,
                   Json{{"device_id", device_}, {"app_id", s_.appId}}.dump());
        if (i % 50 == 0) {  // a wrong secret: refused, then throttled
            // Bypasses Expect because either of two statuses is right, so the request and any
            // error are counted here.
            const Answer a = http_.Call("GET", s_.partner + "/endpoints/balance",
                                        {s_.partnerKey[0], "secret: wrong"});
            ++counters_.requests;
            if (a.status != 401 && a.status != 429) ++counters_.errors;
        }
        if (i % 25 == 0) Expect(200, "GET", s_.ads + "/native/ad", {});
    }

    const Services& s_;
    Counters& counters_;
    int id_;
    Connection http_;
    std::string uid_, bearer_, pushToken_, device_, account_;
};

// Resident memory in kB from the process's status file, or -1 if there is no such line. The 6
// skips the label, and atol skips the blanks after it.
long RssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// In units of a million bytes. A file that does not exist, such as a log not yet created, counts
// as 0 instead of throwing.
double FileMb(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size / 1e6;
}

// Called before any player thread exists, so the fork copies a single-threaded process. Only the
// child's stdout goes to the log; its stderr stays the soak's own.
pid_t StartServices(const Settings& settings, const fs::path& data) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string port = std::to_string(settings.port);
        ::freopen((data.string() + "/services.log").c_str(), "w", stdout);
        ::execl(settings.services.c_str(), settings.services.c_str(), "--port", port.c_str(),
                "--data", data.c_str(), static_cast<char*>(nullptr));
        std::perror("soak: galerun-services");
        // Reached only if exec failed. Leaves without running the parent's exit handlers or
        // flushing its copied buffers.
        _exit(127);
    }
    return pid;
}

bool ReadServices(const Settings& settings, const fs::path& data, Services* s) {
    const std::string host = "http://127.0.0.1:";
    s->backend = host + std::to_string(settings.port);
    s->partner = host + std::to_string(settings.port + 1);
    s->ads = host + std::to_string(settings.port + 2);
    Connection http;
    // Up to 100 tries with 100 ms between them, about ten seconds when connections are refused at
    // once. Running out is not reported here: the checks below then decide.
    for (int tries = 0; tries < 100; ++tries) {
        if (http.Call("GET", s->ads + "/native/ad", {}).status == 200) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ifstream token(data / "admin-token");
    std::string admin;
    std::getline(token, admin);
    std::ifstream credentials(data / "partner-credentials.json");
    // With exceptions off, a missing or malformed file yields a value that is not an object,
    // caught by the next check.
    const auto c = Json::parse(credentials, nullptr, false);
    if (admin.empty() || !c.is_object()) return false;
    s->admin = "X-Admin-Token: " + admin;
    // The order matters: players send the first header alone with a wrong secret.
    s->partnerKey = {"key: " + c.value("key", ""), "secret: " + c.value("secret", "")};
    s->appId = c.value("appId", "");
    // A pool that lasts the soak: every reward is paid.
    return http.Call("POST", s->partner + "/admin/pool", {s->admin}, R"({"tvl":1e12})").status ==
           200;
}

// Flags come in pairs after the path, and a last flag without a value is ignored. Since atoi gives
// 0 for text that is no number, the one check rejects that along with zero and negatives.
bool ParseArgs(int argc, char** argv, Settings* s) {
    if (argc < 2) return false;
    s->services = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0) return false;
        if (flag == "--minutes")
            s->minutes = value;
        else if (flag == "--clients")
            s->clients = value;
        else if (flag == "--port")
            s->port = value;
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseArgs(argc, argv, &settings)) {
        std::fprintf(stderr,
                     "usage: services_soak PATH/galerun-services [--minutes N] [--clients N] "
                     "[--port N]\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const fs::path data = fs::temp_directory_path() / ("galerun-soak-" + std::to_string(getpid()));
    fs::create_directories(data);
    const pid_t services = StartServices(settings, data);
    Services s;
    // The data folder is kept on this path, because the message points to the log inside it.
    if (!ReadServices(settings, data, &s)) {
        std::fprintf(stderr, "soak: the services did not start (see %s/services.log)\n",
                     data.c_str());
        ::kill(services, SIGTERM);
        return 1;
    }
    Counters counters;
    const auto start = Clock::now();
    const auto until = start + std::chrono::minutes(settings.minutes);
    std::vector<std::thread> players;
    // The index is captured by value, as the loop changes it while threads start; the rest is by
    // reference and lives until the join.
    for (int c = 0; c < settings.clients; ++c)
        players.emplace_back([&, c] { Player(s, counters, c).Run(until); });

    std::printf("%6s %10s %7s %9s %8s %11s %9s %11s %9s\n", "second", "requests", "errors",
                "payments", "RSS MB", "backend MB", "WAL MB", "partner MB", "WAL MB");
    auto sample = [&] {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        std::printf("%6lld %10llu %7llu %9llu %8.1f %11.2f %9.2f %11.2f %9.2f\n",
                    static_cast<long long>(seconds),
                    static_cast<unsigned long long>(counters.requests.load()),
                    static_cast<unsigned long long>(counters.errors.load()),
                    static_cast<unsigned long long>(counters.payments.load()),
                    RssKb(services) / 1024.0, FileMb(data / "backend.sqlite"),
                    FileMb(data / "backend.sqlite-wal"), FileMb(data / "partner.sqlite"),
                    FileMb(data / "partner.sqlite-wal"));
        std::fflush(stdout);
    };
    sample();
    // Each time is counted from the start, so slow samples add no drift. One minute gives rows at
    // 0 and 30 seconds, then the last one after the join.
    for (auto next = start + std::chrono::seconds(30); next < until;
         next += std::chrono::seconds(30)) {
        std::this_thread::sleep_until(next);
        sample();
    }
    // Players finish the round they are in, so the last sample holds every request and the
    // services are stopped with none under way.
    for (auto& p : players) p.join();
    sample();
    ::kill(services, SIGTERM);
    int status = 0;
    ::waitpid(services, &status, 0);
    std::printf("soak: %llu requests, %llu errors, %llu paid, %llu installs; services exit %d\n",
                static_cast<unsigned long long>(counters.requests.load()),
                static_cast<unsigned long long>(counters.errors.load()),
                static_cast<unsigned long long>(counters.payments.load()),
                static_cast<unsigned long long>(counters.reinstalls.load()),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    fs::remove_all(data);
    curl_global_cleanup();
    // Success needs no errors and services that answered SIGTERM by exiting with 0; being killed
    // by the signal counts as failure.
    return counters.errors == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
