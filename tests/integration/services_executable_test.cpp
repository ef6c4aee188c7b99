// galerun-services as a player or developer runs it: flags, the URLs it prints, a clean stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "devservices/service_server.h"
#include "tests/support/run_game.h"
#include "tests/support/running_emulator.h"

// Runs the real services executable as a child process and checks it from outside, through its
// standard output, its HTTP answers, the files it leaves and its exit status. ServicesProcess owns
// the child: the constructor spawns it, the read methods take its output in printed order, and one
// of the ending methods reaps it. A test normally starts it on port 0, reads the start-up lines to
// learn the real address, talks to that address and then ends the child. HTTP answers are posted
// to a CompletionQueue and run only when the test drains it, so the flags the callbacks set need
// no lock.
extern char** environ;

namespace {

using platform::HttpMethod;
using testing_support::TempFolder;

// The executable running with its standard output on a pipe.
class ServicesProcess {
public:
    explicit ServicesProcess(std::vector<std::string> args) {
        // The program's own path goes in front because argv[0] is also the path handed to
        // posix_spawn, which does no PATH search. The insert must come before the pointers below
        // are collected, since it can move the strings.
        args.insert(args.begin(), GALERUN_SERVICES_BIN);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // The argument list has no length of its own; the null pointer marks its end.
        argv.push_back(nullptr);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child, in the order added: standard output becomes the pipe's
        // write end, then the read end, which only the parent uses, is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its copy of the write end. While any copy stays open the pipe
        // never reports its end, and ReadLine would block forever after the child has exited.
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~ServicesProcess() {
        // A positive pid_ means no ending method has run, for example because an ASSERT left the
        // test early. Stopping here keeps the child from outliving the test.
        if (pid_ > 0) Stop();
        if (out_) std::fclose(out_);
    }
    /// The next line it prints, without the line break; empty at the end.
    std::string ReadLine() {
        char buffer[512];
        // Blocks until a whole line arrives, the buffer fills or the child closes the pipe. Text
        // beyond 511 characters comes back as the next line. A blank printed line gives the same
        // empty result as the end of output.
        if (!std::fgets(buffer, sizeof buffer, out_)) return {};
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    /// The lines it prints at start, up to and with the one that starts with `last`.
    std::vector<std::string> ReadUntil(const std::string& last) {
        std::vector<std::string> lines;
        // An empty line ends the loop too, so a child that dies during start-up yields a shorter
        // list instead of a hang. Lines after the match stay in the pipe for the next read.
        for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
            lines.push_back(line);
            if (line.starts_with(last)) break;
        }
        return lines;
    }
    /// Asks it to stop and returns its exit status.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Marks the child as reaped, so the destructor leaves it alone. Call just one ending
        // method, once: with pid_ at -1, kill would address every process the user may signal.
        pid_ = -1;
        // A child killed by a signal has no exit status and gives -1. A result of 0 therefore
        // shows that the program handled SIGTERM and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// Waits for it to end by itself and returns its exit status.
    int Wait() {
        // No signal is sent, so this blocks for as long as the child runs; use it where the
        // program must end without being asked.
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// Asks it to stop; false when it is still running `seconds` later (it is killed then).
    bool StopsWithin(double seconds) {
        kill(pid_, SIGTERM);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has been
        // reaped, so leaving the loop means there is nothing more to wait for.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                // SIGKILL can't be handled, so this blocking wait is short; it reaps the child so
                // that no zombie remains.
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return true;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

TEST(ServicesExecutable, ServesTheUrlsItPrintsAndStopsCleanly) {
    TempFolder folder;
    const auto tables = folder.Path() / "tables.json";
    ASSERT_TRUE(platform::AtomicWriteFile(tables, R"({"appVersion":{"minVal":42}})"));
    // Port 0 lets the system choose a free port, so parallel runs don't collide; the printed URL
    // is the only way to learn which one it took.
    ServicesProcess services({"--port", "0", "--data", (folder.Path() / "data").string(),
                              "--server-tables", tables.string()});

    std::string base, tokenLine;
    for (const auto& line : services.ReadUntil("  admin token")) {
        if (line.starts_with("  backend")) base = line.substr(line.find("http://"));
        if (line.starts_with("  admin token")) tokenLine = line;
    }
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;
    const auto tokenFile = devservices::AdminTokenFile(folder.Path() / "data");
    EXPECT_NE(tokenLine.find(tokenFile.string()), std::string::npos) << tokenLine;
    // Masking with perms::all leaves the nine read, write and execute bits, which must be exactly
    // 0600: no access for group or others.
    EXPECT_EQ(std::filesystem::status(tokenFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    platform::CompletionQueue queue;
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    platform::HttpResponse answer;
    bool done = false;
    // The last two numbers are time limits in seconds: 2 to connect, 5 for the whole request.
    client.Send({HttpMethod::Get, base + "/db/appVersion/minVal.json", {}, {}, 2, 5},
                [&](const platform::HttpResponse& r) {
                    answer = r;
                    done = true;
                });
    ASSERT_TRUE(testing_support::DrainUntil(queue, [&] { return done; }));
    EXPECT_EQ(answer.body, "42");

    // Admin routes answer only with the token from the file.
    const std::string token = devservices::ReadAdminTokenFile(folder.Path() / "data").value_or("");
    // The first pass sends no headers and expects 401, the second sends the token and expects 200.
    // If the token file couldn't be read, the token is empty and the second pass fails.
    for (const auto& headers :
         {platform::HttpHeaders{}, platform::HttpHeaders{{"X-Admin-Token", token}}}) {
        done = false;
        client.Send({HttpMethod::Get, base + "/admin/faults", headers, {}, 2, 5},
                    [&](const platform::HttpResponse& r) {
                        answer = r;
                        done = true;
                    });
        ASSERT_TRUE(testing_support::DrainUntil(queue, [&] { return done; }));
        EXPECT_EQ(answer.status, headers.empty() ? 401 : 200);
    }
    EXPECT_EQ(services.Stop(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "backend.sqlite"));
}

TEST(ServicesExecutable, ASecondInstanceCannotTakeThePort) {
    TempFolder folder;
    ServicesProcess first({"--port", "0", "--data", (folder.Path() / "a").string()});
    const std::string base = first.ReadUntil("  backend").back();
    const std::string port = base.substr(base.rfind(':') + 1);
    // Separate data folders leave the port as the only thing the two instances share.
    ServicesProcess second({"--port", port, "--data", (folder.Path() / "b").string()});
    EXPECT_EQ(second.ReadLine(), "");  // nothing served
    // The empty read above came from the pipe closing, so the child was already ending by itself;
    // status 1 is its own, not an effect of the signal.
    EXPECT_EQ(second.Stop(), 1);
}

// A body built to cost the most work the server accepts: the stop must not wait for it.
TEST(ServicesExecutable, StopsPromptlyWhileAHostileRequestIsInFlight) {
    TempFolder folder;
    ServicesProcess services({"--port", "0", "--data", (folder.Path() / "data").string()});
    std::string base = services.ReadUntil("  backend").back();
    base = base.substr(base.find("http://"));
    std::string manyKeys = "{";
    // Distinct keys, {"0":1,"1":1 and so on, until the text reaches 1,000,000 characters. That
    // takes 101,010 keys, the last being "101009".
    for (int i = 0; manyKeys.size() < 1'000'000; ++i)
        manyKeys += (i ? ",\"" : "\"") + std::to_string(i) + "\":1";
    manyKeys += "}";
    platform::CompletionQueue queue;
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    bool done = false;
    long status = 0;
    // With the admin token, so the write rules let the body through to its parser.
    const auto admin = devservices::ReadAdminTokenFile(folder.Path() / "data");
    ASSERT_TRUE(admin);
    const platform::HttpHeaders json = {{"Content-Type", "application/json"},
                                        {"X-Admin-Token", *admin}};
    client.Send({HttpMethod::Put, base + "/db/players/p.json", json, manyKeys, 2, 30},
                [&](const platform::HttpResponse& r) {
                    status = r.status;
                    done = true;
                });
    ASSERT_TRUE(testing_support::DrainUntil(
        queue, [&] { return done; }, 30));
    // The first request runs to its end, proving that this body reaches the server and is refused
    // with 400 before the same body is used for the stop.
    EXPECT_EQ(status, 400);
    // Nobody waits for this answer, hence no callback. The short sleep gives the request time to
    // reach the server, so the stop arrives while it is being handled.
    client.Send({HttpMethod::Put, base + "/db/players/p.json", json, manyKeys, 2, 30}, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(services.StopsWithin(5));
}

TEST(ServicesExecutable, BadFlagsAreRefusedWithExitCode2) {
    // 70000 is above 65535, the highest TCP port; the others are an unknown flag and a tables file
    // that doesn't exist.
    for (const char* flag : {"--port=70000", "--bogus", "--server-tables=/no/such/file"}) {
        ServicesProcess services({flag});
        EXPECT_EQ(services.ReadLine(), "") << flag;  // nothing served
        // Wait, not Stop: the program must give up by itself, and a signal could hide one that
        // kept running.
        EXPECT_EQ(services.Wait(), 2) << flag;
    }
}

// Seeding other tables is undone by --reset: the database starts empty and takes the
// shipped tables again.
TEST(ServicesExecutable, ResetStartsFromTheShippedTables) {
    TempFolder folder;
    const auto tables = folder.Path() / "tables.json";
    ASSERT_TRUE(platform::AtomicWriteFile(tables, R"({"appVersion":{"minVal":42}})"));
    const std::string data = (folder.Path() / "data").string();
    auto read = [](const std::string& base, const std::string& path) {
        platform::CompletionQueue queue;
        platform::CurlHttpClient client(
            [&](std::function<void()> fn) { queue.Post(std::move(fn)); });
        std::string body;
        bool done = false;
        client.Send({HttpMethod::Get, base + path, {}, {}, 2, 5},
                    [&](const platform::HttpResponse& r) {
                        body = r.body;
                        done = true;
                    });
        EXPECT_TRUE(testing_support::DrainUntil(queue, [&] { return done; }));
        return body;
    };
    auto baseOf = [](ServicesProcess& services) {
        for (const auto& line : services.ReadUntil("  admin token"))
            if (line.starts_with("  backend")) return line.substr(line.find("http://"));
        return std::string();
    };
    {
        // The inner scope ends this process before the next one opens the same data folder. The
        // value 42 is then stored there, so only the reset can explain a different answer.
        ServicesProcess seeded({"--port", "0", "--data", data, "--server-tables", tables.string()});
        EXPECT_EQ(read(baseOf(seeded), "/db/appVersion/minVal.json"), "42");
        EXPECT_EQ(seeded.Stop(), 0);
    }
    const auto shipped =
        platform::Json::parse(*platform::ReadFile(testing_support::SeedTablesFile()));
    ServicesProcess reset({"--port", "0", "--data", data, "--reset"});
    // This must be read before baseOf, which consumes the lines up to the admin token. The second
    // run gets no --server-tables, so it falls back to the shipped ones.
    EXPECT_EQ(reset.ReadLine(),
              "galerun-services: database deleted; seeding the server tables again");
    EXPECT_EQ(read(baseOf(reset), "/db/appVersion/minVal.json"),
              shipped["appVersion"]["minVal"].dump());
    EXPECT_EQ(reset.Stop(), 0);
}

// The companion by hand against the partner stand-in galerun-services serves: a link writes
// the Tavlo app's device file and links its device, a second link keeps the phone's id, an
// unlink undoes both, and a malformed file is left for the game to reject.
TEST(ServicesExecutable, TheCompanionCommandLinksAndUnlinksAPhone) {
    TempFolder folder;
    const std::string data = (folder.Path() / "data").string();
    const auto storage = folder.Path() / "phone";
    ServicesProcess services({"--port", "0", "--data", data});
    std::string partnerUrl;
    for (const auto& line : services.ReadUntil("  admin token"))
        if (line.starts_with("  partner   ")) partnerUrl = line.substr(line.find("http://"));
    ASSERT_TRUE(partnerUrl.starts_with("http://127.0.0.1:")) << partnerUrl;
    // dataFolder is where the companion looks for the admin token, so passing another folder makes
    // it run without one.
    auto companion = [&](const std::string& args, const std::string& dataFolder) {
        return testing_support::RunGameExecutable(
            GALERUN_SERVICES_BIN, "companion --storage " + storage.string() + " --partner-url " +
                                      partnerUrl + " --data " + dataFolder + " " + args);
    };
    auto devices = [&] {
        platform::CompletionQueue queue;
        platform::CurlHttpClient client(
            [&](std::function<void()> fn) { queue.Post(std::move(fn)); });
        const platform::HttpHeaders admin = {
            {"X-Admin-Token", devservices::ReadAdminTokenFile(data).value_or("")}};
        platform::Json list;
        bool done = false;
        client.Send({HttpMethod::Get, partnerUrl + "/admin/devices", admin, {}, 2, 5},
                    [&](const platform::HttpResponse& r) {
                        // Parsing without exceptions turns a bad body into a discarded value.
                        // Without an answer the list stays null, which differs from an empty
                        // array, so the "no devices" checks can't pass by accident.
                        list = platform::Json::parse(r.body, nullptr, false);
                        done = true;
                    });
        EXPECT_TRUE(testing_support::DrainUntil(queue, [&] { return done; }));
        return list;
    };
    const auto deviceFile = storage / "Tavlo" / "notes.txt";
    auto generated = [&] {
        const auto j =
            platform::Json::parse(platform::ReadFile(deviceFile).value_or(""), nullptr, false);
        return j.is_object() ? j.value("generated", "") : std::string();
    };

    const auto linked = companion("link --account acct-7", data);
    ASSERT_EQ(linked.exitCode, 0) << linked.output;
    const std::string first = generated();
    // The text is "tavlo_", the device id, "_" and digits. For tavlo_ab12_17 the last underscore
    // is at 10, so 4 characters from position 6 give "ab12". Searching from the end allows
    // underscores inside the id.
    const std::string device = first.substr(6, first.rfind('_') - 6);
    EXPECT_TRUE(first.starts_with("tavlo_") && !device.empty() &&
                first.find_first_not_of("0123456789", first.rfind('_') + 1) == std::string::npos)
        << first;
    EXPECT_NE(linked.output.find("linked device " + device + " to account acct-7"),
              std::string::npos)
        << linked.output;
    const platform::Json list = devices();
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(list[0]["device_id"], device);
    EXPECT_EQ(list[0]["account_id"], "acct-7");
    ASSERT_EQ(companion("link", data).exitCode, 0);
    // Only the part before the last underscore is compared, since the number after it may change
    // with a new link.
    EXPECT_EQ(generated().substr(0, first.rfind('_')), first.substr(0, first.rfind('_')))
        << "the phone keeps its device id";

    const auto unlinked = companion("unlink", data);
    EXPECT_EQ(unlinked.exitCode, 0) << unlinked.output;
    EXPECT_FALSE(std::filesystem::exists(deviceFile));
    EXPECT_EQ(devices(), platform::Json::array());

    EXPECT_EQ(companion("malformed", data).exitCode, 0);
    EXPECT_TRUE(platform::Json::parse(platform::ReadFile(deviceFile).value_or(""), nullptr, false)
                    .is_discarded());

    // Without the stand-in's admin token nothing is linked.
    const auto refused = companion("link", (folder.Path() / "elsewhere").string());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("no admin token"), std::string::npos) << refused.output;
    EXPECT_EQ(devices(), platform::Json::array());
    EXPECT_EQ(companion("", data).exitCode, 2) << "an action is required";
    EXPECT_EQ(services.Stop(), 0);
}

}  // namespace
