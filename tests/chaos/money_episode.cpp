#include "tests/chaos/money_episode.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "devservices/backend_emulator.h"
#include "devservices/partner_service.h"
#include "game/foundations/crypto.h"
#include "game/foundations/json_record.h"
#include "game/foundations/player_save.h"
#include "platform/date_time.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "tests/support/blocking_http.h"

extern char** environ;

namespace chaos {
namespace {

namespace fs = std::filesystem;
using platform::HttpMethod;
using platform::Json;

// What the player holds when the episode starts, and the amounts that tell the partner's
// ledger entries apart: saved TVL 2, the daily 7, the bank 25 for 500 gems, a wheel jackpot
// 100 (plus whatever saved TVL its claim takes along).
constexpr int kSavedAtStart = 2;
constexpr int kGemsAtStart = 1500;
constexpr int kDaily = 7;
constexpr int kBank = 25;
constexpr int kBankPrice = 500;
constexpr int kJackpot = 100;
constexpr const char* kKey = "K3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK";
constexpr const char* kAppId = "1234567890123456";
const std::string kSecret(64, 's');

Json ServerTables() {
    return Json::parse(R"({
      "appVersion": { "minVal": 1 },
      "dynamicCost": { "piggyBankCost": { "id": "piggyBankCost", "name": "Piggy Bank",
                        "cost": 500, "costType": "premium", "quantity": 25 } },
      "tvlValues": { "tvlThreshold": { "id": "tvlThreshold", "val": 5000 },
                     "dailyLogin": { "id": "dailyLogin", "val": 7 } },
      "tvlWheel": { "tvl": { "id": "tvl", "maxVal": 100, "minVal": 100, "chance": 1.0 },
                    "coins": { "id": "coins", "maxVal": 300, "minVal": 200, "chance": 0.0 } } })");
}

// An input script built move by move; "at" counts within the current section.
class Script {
public:
    void Tap(const std::string& target, double after, bool optional = true) {
        t_ += after;
        events_.push_back({{"at", t_}, {"do", "tap"}, {"target", target}, {"optional", optional}});
    }
    void Back(double after) {
        t_ += after;
        events_.push_back({{"at", t_}, {"do", "back"}});
    }
    void Pause(double seconds) { t_ += seconds; }
    void Wait(const std::string& scene, double timeout, bool optional = true) {
        events_.push_back({{"at", t_ + 0.1},
                           {"do", "waitScene"},
                           {"scene", scene},
                           {"timeout", timeout},
                           {"optional", optional}});
        total_ += t_ + 0.1;
        t_ = 0;
    }
    void Quit(double after) {
        t_ += after;
        events_.push_back({{"at", t_}, {"do", "quit"}});
    }
    double Length() const { return total_ + t_; }
    std::string Text() const { return events_.dump(1); }

private:
    Json events_ = Json::array();
    double t_ = 0;
    double total_ = 0;
};

class Episode {
public:
    explicit Episode(const EpisodeOptions& options) : o_(options), random_(options.seed) {}
    EpisodeResult Run();

private:
    bool Start();
    void SeedPlayer();
    std::string Config();
    // Moves, each starting from the menu with whatever popups were left.
    void Tidy(Script& s);
    /// Opens the Tavlo screen and logs in, leaving the screen open.
    void OpenTavloLoggedIn(Script& s);
    void LogIn(Script& s);
    void Claim(Script& s);
    void Daily(Script& s);
    void Piggy(Script& s);
    void Wheel(Script& s);
    void Logout(Script& s);
    void Move(Script& s, const std::string& flow);
    void Faults(const std::string& flow);
    /// Runs the game once; kills it after `killAt` seconds (< 0: lets it quit). False when it
    /// could not be started.
    bool RunGame(const Script& script, double killAt, bool dump);
    void Check();

    double Uniform(double a, double b) { return std::uniform_real_distribution(a, b)(random_); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    int Pick(int n) { return std::uniform_int_distribution(0, n - 1)(random_); }
    Json Admin(bool partner, HttpMethod method, const std::string& path, const Json& body = {});
    void Note(const std::string& line) { result_.log += line + "\n"; }

    EpisodeOptions o_;
    std::mt19937_64 random_;
    EpisodeResult result_;
    fs::path data_, phone_;
    std::unique_ptr<devservices::PartnerService> partner_;
    std::unique_ptr<devservices::BackendEmulator> backend_;
    std::string account_;
    int runNumber_ = 0;
    int lateWriteMs_ = 0;  ///< the run's late cloud write lands this long after it was sent
    std::chrono::steady_clock::time_point lateWritesLanded_;  ///< by then every one has
};

Json Episode::Admin(bool partner, HttpMethod method, const std::string& path, const Json& body) {
    const std::string base = partner ? partner_->BaseUrl() : backend_->BaseUrl();
    const std::string token = partner ? partner_->AdminToken() : backend_->AdminToken();
    const auto r = testing_support::CallAndWait(method, base + path, {{"X-Admin-Token", token}},
                                                body.is_null() ? std::string() : body.dump());
    return Json::parse(r.body, nullptr, false);
}

bool Episode::Start() {
    fs::remove_all(o_.work);
    data_ = o_.work / "data";
    phone_ = o_.work / "phone";
    fs::create_directories(data_);
    fs::create_directories(phone_ / "Tavlo");
    std::string error;
    devservices::PartnerServiceOptions partner;
    partner.dataFolder = o_.work / "partner";
    partner.key = kKey;
    partner.secret = kSecret;
    partner.appId = kAppId;
    partner_ = devservices::PartnerService::Start(partner, &error);
    std::ofstream(o_.work / "tables.json") << ServerTables().dump();
    devservices::BackendEmulatorOptions backend;
    backend.dataFolder = o_.work / "backend";
    backend.serverTables = o_.work / "tables.json";
    if (partner_) backend_ = devservices::BackendEmulator::Start(backend, &error);
    if (!partner_ || !backend_) {
        Note("the stand-ins cannot start: " + error);
        return false;
    }
    const std::string device = "CHAOS" + std::to_string(o_.seed);
    account_ = Admin(true, HttpMethod::Post, "/admin/devices",
                     {{"device_id", device}, {"account_id", "chaos-" + std::to_string(o_.seed)}})
                   .value("account_id", "");
    std::ofstream(phone_ / "Tavlo" / "notes.txt") << R"({"generated":"tv_)" << device << R"(_1"})";
    SeedPlayer();
    std::ofstream config(o_.work / "config.json");
    config << Config();
    config.close();
    fs::permissions(o_.work / "config.json", fs::perms::owner_read | fs::perms::owner_write);
    return !account_.empty();
}

// A player who won 2 TVL before linking Tavlo (it expires in two days) and can break the
// bank three times over.
void Episode::SeedPlayer() {
    game::PlayerSave record;
    record.coins = 1000;
    record.premium = kGemsAtStart;
    record.spins = 5;
    record.savedTVL = kSavedAtStart;
    record.accruedExpiry = platform::DateTime::NowUtc().AddDays(2).ToText();
    std::ofstream(data_ / "playerData.sav", std::ios::binary)
        << game::Crypto::EncryptStringToBytes(game::json_record::ToText(record));
}

std::string Episode::Config() {
    return Json{
        {"assetsFolder", o_.assets.string()},
        {"backendUrl", backend_->BaseUrl()},
        {"databaseUrl", backend_->DatabaseUrl()},
        {"serverTimeUrl", backend_->TimeUrl()},
        {"partner",
         {{"baseUrl", partner_->BaseUrl()}, {"key", kKey}, {"secret", kSecret}, {"appId", kAppId}}},
        {"sharedStorageRoot", phone_.string()},
        // Interstitials would cover the buttons; the episodes are not about ads.
        {"ads", {{"simulation", {{"placements", {{"interstatial", {{"fill", false}}}}}}}}}}
        .dump();
}

void Episode::Tidy(Script& s) {
    for (const char* target :
         {"MessagePopup/Canvas/Panel/CloseButton", "NoTVL/Canvas/Panel/CloseButton",
          "ExitPopup/Canvas/Panel/StayButton", "Store/Canvas/TvlReceived/Panel/OkButton",
          "Store/Canvas/NotEnough/Panel/OkButton"})
        s.Tap(target, 0.2);
}

// A pay button tapped once or twice, maybe the back key while it pays.
void PayTaps(Script& s, const std::string& button, std::mt19937_64& random) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution(a, b)(random); };
    s.Tap(button, uniform(0.3, 1.5));
    if (uniform(0, 1) < 0.4) s.Tap(button, uniform(0.03, 0.4));
    if (uniform(0, 1) < 0.3) s.Back(uniform(0.05, 1.0));
}

void Episode::OpenTavloLoggedIn(Script& s) {
    s.Tap("MainMenu/Canvas/PartnerButton", 0.3);
    s.Wait("TVLLogin", 5);
    s.Tap("TVLLogin/Canvas/Panel/LoginButton", 0.5);
    s.Tap("MessagePopup/Canvas/Panel/CloseButton", 2.5);
}

void Episode::LogIn(Script& s) {
    OpenTavloLoggedIn(s);
    s.Tap("TVLLogin/Canvas/BackButton", 0.3);
}

void Episode::Claim(Script& s) {
    OpenTavloLoggedIn(s);
    PayTaps(s, "TVLLogin/Canvas/Panel/LoggedIn/ClaimButton", random_);
    if (Chance(0.3)) {  // leave and come back
        s.Tap("TVLLogin/Canvas/BackButton", Uniform(0.1, 1.0));
        s.Tap("MainMenu/Canvas/PartnerButton", 0.5);
        s.Wait("TVLLogin", 5);
        PayTaps(s, "TVLLogin/Canvas/Panel/LoggedIn/ClaimButton", random_);
    }
    s.Pause(Uniform(0.5, 4));
    s.Tap("MessagePopup/Canvas/Panel/CloseButton", 0.2);
    s.Tap("NoTVL/Canvas/Panel/CloseButton", 0.2);
    s.Tap("TVLLogin/Canvas/BackButton", 0.3);
}

// The daily offer opens by itself at the menu; leaving for the store and coming back shows
// the menu again.
void Episode::Daily(Script& s) {
    s.Pause(Uniform(0.5, 3));
    PayTaps(s, "DailyLogin/Canvas/Panel/ClaimButton", random_);
    s.Tap("MessagePopup/Canvas/Panel/CloseButton", Uniform(0.2, 3));
    if (Chance(0.4)) {
        s.Tap("DailyLogin/Canvas/Panel/LaterButton", 0.2);
        s.Tap("MainMenu/Canvas/Buttons/StoreButton", 0.3);
        s.Wait("Store", 5);
        s.Tap("Store/Canvas/BackButton", 0.5);
        s.Pause(Uniform(0.5, 3));
        PayTaps(s, "DailyLogin/Canvas/Panel/ClaimButton", random_);
    }
    s.Tap("MessagePopup/Canvas/Panel/CloseButton", Uniform(0.2, 3));
    s.Tap("DailyLogin/Canvas/Panel/LaterButton", 0.2);
}

void Episode::Piggy(Script& s) {
    s.Tap("MainMenu/Canvas/Buttons/StoreButton", 0.3);
    s.Wait("Store", 5);
    PayTaps(s, "Store/Canvas/PiggyBank/ClaimButton", random_);
    s.Pause(Uniform(0.5, 3));
    Tidy(s);
    if (Chance(0.3)) PayTaps(s, "Store/Canvas/PiggyBank/ClaimButton", random_);
    s.Tap("Store/Canvas/BackButton", Uniform(0.2, 2));
}

void Episode::Wheel(Script& s) {
    const std::string dialog = "SpinWheel/Canvas/TVLJackpot/TVLDisplay/";
    s.Tap("MainMenu/Canvas/Buttons/WheelButton", 0.3);
    s.Wait("SpinWheel", 5);
    s.Tap("SpinWheel/Canvas/SpinButton", 0.5);
    if (Chance(0.2)) s.Back(Uniform(1, 8));  // leaving mid-spin
    s.Pause(Uniform(8.5, 10));
    if (Chance(0.75)) {
        PayTaps(s, dialog + "Panel/LoggedIn/ClaimButton", random_);
    } else {
        s.Tap(dialog + "Panel/LaterButton", Uniform(0.2, 1));
    }
    s.Pause(Uniform(0.5, 3));
    s.Tap(dialog + "SentPopup/Panel/OkButton", 0.2);
    s.Tap("SpinWheel/Canvas/ClaimDisplay/Panel/CollectButton", 0.3);
    s.Tap("MessagePopup/Canvas/Panel/CloseButton", 0.2);
    s.Tap("SpinWheel/Canvas/BackButton", 0.3);
}

void Episode::Logout(Script& s) {
    OpenTavloLoggedIn(s);
    s.Tap("TVLLogin/Canvas/Panel/LoggedIn/LogoutButton", Uniform(0.3, 1));
    s.Pause(Uniform(0.5, 3));
    s.Tap("MessagePopup/Canvas/Panel/CloseButton", 0.2);
    s.Tap("TVLLogin/Canvas/BackButton", 0.3);
}

void Episode::Move(Script& s, const std::string& flow) {
    Tidy(s);
    if (flow == "claim") return Claim(s);
    if (flow == "daily") return Daily(s);
    if (flow == "piggy") return Piggy(s);
    if (flow == "wheel") return Wheel(s);
    if (flow == "logout") return Logout(s);
    if (Chance(0.15)) s.Back(0.3);  // the exit popup, stayed in by the next tidy
}

// Faults for the next run; the ones with "times" clear themselves on the way.
void Episode::Faults(const std::string& flow) {
    Admin(true, HttpMethod::Delete, "/admin/faults");
    Admin(false, HttpMethod::Delete, "/admin/faults");
    auto latency = [&] { return static_cast<int>(Uniform(200, o_.maxLatencyMs)); };
    const std::vector<std::pair<bool, Json>> kinds = {
        {true, {{"prefix", "/endpoints/reward"}, {"latencyMs", latency()}}},
        {true, {{"prefix", "/endpoints/reward"}, {"latencyMs", latency()}, {"after", true}}},
        {true, {{"prefix", "/endpoints/reward"}, {"status", 500}}},
        {true, {{"prefix", "/endpoints/reward"}, {"drop", true}}},
        {true, {{"prefix", "/endpoints/reward"}, {"drop", true}, {"after", true}}},
        {true, {{"prefix", "/endpoints/reward"}, {"status", 200}, {"body", "<html>oops</html>"}}},
        {true,
         {{"prefix", "/endpoints/reward"},
          {"status", 200},
          {"body", "<html>oops</html>"},
          {"after", true}}},
        {true, {{"prefix", "/endpoints/balance"}, {"status", 500}}},
        {true, {{"prefix", "/endpoints/balance"}, {"latencyMs", latency()}}},
        // A failed cloud write after a paid reward; a late one, landing over the writes made
        // after it (also by a later run); slow cloud reads.
        {false, {{"prefix", "/db/players"}, {"method", "PUT"}, {"status", 500}}},
        {false, {{"prefix", "/db/players"}, {"method", "PUT"}, {"late", true}, {"times", 1}}},
        {false, {{"prefix", "/db/players"}, {"method", "GET"}, {"latencyMs", latency()}}},
        {false, {{"prefix", "/db/playerInventory"}, {"method", "GET"}, {"latencyMs", latency()}}},
    };
    // A kill run's payment is slow, so that the kill often lands while it is in flight.
    const int count = flow.empty() ? Pick(3) : 1;
    for (int i = 0; i < count; ++i) {
        auto [partner, fault] =
            flow.empty() ? kinds[Pick(static_cast<int>(kinds.size()))] : kinds[Pick(2)];
        if (flow.empty() && Chance(0.4)) fault["times"] = 1 + Pick(3);
        if (fault.value("late", false)) {
            // Drawn only when picked, so that the other faults' draws stay as they were.
            fault.erase("late");
            fault["latencyMs"] = latency();
            lateWriteMs_ = std::max(lateWriteMs_, fault["latencyMs"].get<int>());
        }
        Admin(partner, HttpMethod::Post, "/admin/faults", fault);
        Note("  fault at the " + std::string(partner ? "partner" : "backend") + ": " +
             fault.dump());
    }
}

bool Episode::RunGame(const Script& script, double killAt, bool dump) {
    const std::string n = std::to_string(++runNumber_);
    const fs::path scriptFile = o_.work / ("script" + n + ".json");
    std::ofstream(scriptFile) << script.Text();
    const double seconds = script.Length() + 2;
    std::vector<std::string> args = {
        o_.game.string(), "--headless",        "--seconds", std::to_string(seconds),
        "--data-dir",     data_.string(),      "--config",  (o_.work / "config.json").string(),
        "--script",       scriptFile.string(), "--seed",    std::to_string(random_() % 1'000'000)};
    // A run left to quit goes fast (frames back to back, paced only while a request is out);
    // one to be killed keeps to the wall clock, so the kill time means a moment of the run.
    if (killAt < 0) args.push_back("--fast");
    if (dump) {
        args.push_back("--dump-state");
        args.push_back((o_.work / "state.json").string());
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string out = (o_.work / ("run" + n + ".out")).string();
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        Note("cannot start the game: " + std::string(std::strerror(spawned)));
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const double limit = killAt >= 0 ? killAt : seconds + 60;
    int status = 0;
    bool killed = false;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (killed && killAt >= 0) ++result_.kills;
    Note("  run " + n +
         (killed                ? " killed at " + std::to_string(limit) + " s"
          : WIFSIGNALED(status) ? " died of signal " + std::to_string(WTERMSIG(status))
                                : " ended with " + std::to_string(WEXITSTATUS(status))));
    return true;
}

EpisodeResult Episode::Run() {
    if (!Start()) return result_;
    const char* kFlows[] = {"claim", "daily", "piggy", "wheel", "logout"};
    if (!o_.flow.empty() && o_.flow != "claim") {
        // A kill run starts logged in, as a returning player does (the daily is offered at
        // the menu of a run that starts logged in).
        Note("login run:");
        Script s;
        s.Wait("MainMenu", 60, false);
        LogIn(s);
        s.Pause(1);
        if (!RunGame(s, -1, false)) return result_;
    }
    for (int run = 0; run < o_.runs; ++run) {
        Note("run " + std::to_string(run + 1) + ":");
        Faults(o_.flow);
        Script s;
        s.Wait("MainMenu", 60, false);
        if (o_.flow.empty()) {
            // A few moves, mostly on the money screens; the first run links Tavlo.
            if (run == 0) Move(s, "claim");
            for (int m = 1 + Pick(2); m > 0; --m) Move(s, Pick(6) < 5 ? kFlows[Pick(4)] : "");
            if (Chance(0.1)) Move(s, "logout");
        } else {
            Move(s, o_.flow);
        }
        s.Pause(1);
        const bool kill = !o_.flow.empty() || Chance(o_.killChance);
        // Boot and the menu take about two seconds; the kill lands anywhere after that.
        const double killAt = kill ? Uniform(2, 2 + s.Length()) : -1;
        if (!RunGame(s, killAt, false)) return result_;
        lateWritesLanded_ =
            std::max(lateWritesLanded_,
                     std::chrono::steady_clock::now() + std::chrono::milliseconds(lateWriteMs_));
        lateWriteMs_ = 0;
    }
    // The clean run's login reads the copy a late write left.
    std::this_thread::sleep_until(lateWritesLanded_);
    // The clean end: no faults, back to the menu, logged in, and time for a periodic save.
    Note("clean run:");
    Admin(true, HttpMethod::Delete, "/admin/faults");
    Admin(false, HttpMethod::Delete, "/admin/faults");
    Script s;
    s.Wait("MainMenu", 60, false);
    // After a kill the player tries the same screen again: what was paid in flight must not
    // be offered (and paid) a second time.
    if (o_.flow == "claim" || o_.flow == "daily" || o_.flow == "piggy") Move(s, o_.flow);
    s.Tap("DailyLogin/Canvas/Panel/LaterButton", 1.5);
    Tidy(s);
    LogIn(s);
    s.Quit(13);
    if (!RunGame(s, -1, true)) return result_;
    Check();
    return result_;
}

int Sum(const std::vector<int>& v) {
    int s = 0;
    for (int x : v) s += x;
    return s;
}

void Episode::Check() {
    const Json state =
        Json::parse(platform::ReadFile(o_.work / "state.json").value_or(""), nullptr, false);
    if (!state.is_object() || !state.contains("player") || !state["player"].is_object()) {
        Note("the clean run wrote no state");
        return;
    }
    result_.conclusive = true;
    auto fault = [&](const std::string& what) { result_.faults.push_back(what); };

    // What the partner paid, told apart by amount.
    std::vector<int> daily, bank, wheel, claim;
    std::multiset<int> ledger;
    for (const Json& entry : Admin(true, HttpMethod::Get, "/admin/ledger")) {
        if (entry.value("user_id", "") != account_) continue;
        const int amount = static_cast<int>(entry.value("reward", 0.0));
        result_.paidTVL += amount;
        ledger.insert(amount);
        (amount == kDaily     ? daily
         : amount == kBank    ? bank
         : amount >= kJackpot ? wheel
                              : claim)
            .push_back(amount);
    }
    int jackpots = 0;
    for (const Json& event : Admin(false, HttpMethod::Get, "/admin/analytics"))
        jackpots += event.value("name", "") == "winWheelTokens";

    const Json& player = state["player"];
    const int gems = state.value("premium", 0);
    const int spent = kGemsAtStart - gems;
    if (spent < 0 || spent % kBankPrice != 0) {
        result_.gemsCreated = std::max(0, -spent);
        fault("gems: " + std::to_string(gems) + " at the end of " + std::to_string(kGemsAtStart) +
              ", which no number of broken banks explains");
    }
    const int breaks = std::max(0, spent / kBankPrice);
    // Journal entries the player was told may have been paid, or that still wait; one the
    // partner did pay (a ledger entry of its amount that no paid entry accounts for) counts
    // once, as paid.
    const Json payments = state.value("payments", Json::array());
    auto take = [&](int amount) {
        const auto it = ledger.find(amount);
        if (it == ledger.end()) return false;
        ledger.erase(it);
        return true;
    };
    for (const Json& p : payments)
        if (p.value("state", "") == "paid") take(p.value("amount", 0));
    int unconfirmed = 0, unconfirmedBanks = 0;
    bool dailyInJournal = false;
    for (const Json& p : payments) {
        const std::string st = p.value("state", ""), purpose = p.value("purpose", "");
        // A refused daily is undone and still offered: it is earned only once settled.
        dailyInJournal = dailyInJournal || (purpose == "daily" && st != "refused");
        if (st != "unconfirmed" && st != "pending") continue;
        unconfirmedBanks += purpose == "piggyBank";
        if (!take(p.value("amount", 0))) unconfirmed += p.value("amount", 0);
    }
    // The record's own count of jackpots won: each left the won slot once (kept, or taken by
    // a wheel payment: the pool is far above the threshold, so none is replaced by the
    // consolation), or is still held. The analytics miss one cut off by a kill before its
    // dialog showed.
    const int recorded = static_cast<int>(player.value("settledJackpots", Json::array()).size()) +
                         (player.value("wonJackpot", 0) > 0);
    jackpots = std::max(jackpots, recorded);
    const bool dailyDated =
        player.value("dailyLastClaim", "") != platform::DateTime::MinValue().ToText();
    const bool dailyEarned = !daily.empty() || dailyDated || dailyInJournal;
    result_.earnedTVL =
        kSavedAtStart + kJackpot * jackpots + kBank * breaks + (dailyEarned ? kDaily : 0);

    // Paid twice, by purpose, then in all.
    int doubled = 0;
    if (daily.size() > 1) {
        doubled += Sum(daily) - kDaily;
        fault("the daily paid " + std::to_string(daily.size()) + " times in one day");
    }
    if (static_cast<int>(bank.size()) > breaks) {
        doubled += kBank * (static_cast<int>(bank.size()) - breaks);
        fault("the bank paid " + std::to_string(bank.size()) + " times for " +
              std::to_string(breaks) + " break(s) paid in gems");
    }
    if (static_cast<int>(wheel.size()) > jackpots) {
        doubled += kJackpot * (static_cast<int>(wheel.size()) - jackpots);
        fault("the wheel paid " + std::to_string(wheel.size()) + " jackpots of " +
              std::to_string(jackpots) + " won");
    }
    const int over = result_.paidTVL - result_.earnedTVL;
    if (over > doubled) {
        fault("paid " + std::to_string(result_.paidTVL) + " TVL of " +
              std::to_string(result_.earnedTVL) + " earned (saved TVL paid again)");
        doubled = over;
    }
    result_.doubledTVL = doubled;

    // Earned and gone: not paid, not saved, not shown as unconfirmed.
    // A jackpot won and not yet claimed or kept is held in the record until the next start.
    const int saved = state.value("savedTVL", 0) + player.value("wonJackpot", 0);
    result_.savedTVL = saved;
    result_.unconfirmedTVL = unconfirmed;
    const int lost = result_.earnedTVL - result_.paidTVL - saved - unconfirmed;
    if (lost < 0) {
        result_.createdTVL = -lost;
        fault("created " + std::to_string(-lost) + " TVL: earned " +
              std::to_string(result_.earnedTVL) + ", paid " + std::to_string(result_.paidTVL) +
              ", saved " + std::to_string(saved) + ", unconfirmed and unpaid " +
              std::to_string(unconfirmed));
    }
    if (lost > 0) {
        result_.lostTVL = lost;
        fault("lost " + std::to_string(lost) + " TVL: earned " + std::to_string(result_.earnedTVL) +
              ", paid " + std::to_string(result_.paidTVL) + ", saved " + std::to_string(saved) +
              ", unconfirmed " + std::to_string(unconfirmed));
    }
    if (breaks > static_cast<int>(bank.size()) + unconfirmedBanks) {
        result_.gemsLost = kBankPrice * (breaks - static_cast<int>(bank.size()) - unconfirmedBanks);
        fault("gems: " + std::to_string(breaks) + " break(s) charged, " +
              std::to_string(bank.size()) + " paid");
    }

    // After a clean end the cloud copy is the player's record.
    if (state.value("loggedIn", false)) {
        const Json cloud = Admin(false, HttpMethod::Get, "/db/players/" + account_ + ".json");
        for (const char* field :
             {"coins", "premium", "spins", "savedTVL", "claimedAccrued", "dailyLastClaim",
              "lastBreak", "dailyWheelClaimed", "wonJackpot", "payments", "settledJackpots"}) {
            const Json local = player.value(field, Json()),
                       remote = cloud.is_object() ? cloud.value(field, Json()) : Json();
            if (local != remote)
                fault(std::string("the cloud copy's ") + field + " is " + remote.dump() +
                      ", the player's " + local.dump());
        }
    } else {
        Note("the clean run ended logged out: the cloud copy was not compared");
    }
    Note("ledger " + Json(Admin(true, HttpMethod::Get, "/admin/ledger")).dump() + ", jackpots " +
         std::to_string(jackpots) + ", breaks " + std::to_string(breaks) + ", saved " +
         std::to_string(saved));
}

}  // namespace

EpisodeResult RunEpisode(const EpisodeOptions& options) {
    return Episode(options).Run();
}

bool PrepareAssets(const fs::path& shipped, const fs::path& out, bool everySpinAJackpot,
                   std::string* error) {
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
    fs::copy(shipped, out, fs::copy_options::recursive, ec);
    const fs::path boot = out / "scenes" / "_PersistentScene.json";
    auto text = platform::ReadFile(boot);
    const std::string cap = "\"savedTVLCap\": 3";
    const size_t at = text ? text->find(cap) : std::string::npos;
    if (ec || at == std::string::npos) {
        if (error) *error = "cannot adjust the content copy in " + out.string();
        return false;
    }
    text->replace(at, cap.size(), "\"savedTVLCap\": 1000000");
    if (everySpinAJackpot) {
        // The wheel's own debug switch: every spin names the jackpot slice.
        const std::string wheel = "\"type\": \"SpinWheelManager\",";
        const size_t w = text->find(wheel);
        if (w == std::string::npos) {
            if (error) *error = "no SpinWheelManager in " + boot.string();
            return false;
        }
        text->insert(w + wheel.size(), " \"cheatReward\": true,");
    }
    return platform::AtomicWriteFile(boot, *text, error);
}

}  // namespace chaos
