// galerun-services as a player or developer runs it: flags, the URLs it prints, a clean stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/running_emulator.h"

extern char** environ;

namespace {

using platform::HttpMethod;
using testing_support::TempFolder;

// The executable running with its standard output on a pipe.
class ServicesProcess {
public:
    explicit ServicesProcess(std::vector<std::string> args) {
        args.insert(args.begin(), GALERUN_SERVICES_BIN);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~ServicesProcess() {
        if (pid_ > 0) Stop();
        if (out_) std::fclose(out_);
    }
    /// The next line it prints, without the line break; empty at the end.
    std::string ReadLine() {
        char buffer[512];
        if (!std::fgets(buffer, sizeof buffer, out_)) return {};
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    /// Asks it to stop and returns its exit status.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

TEST(ServicesExecutable, ServesTheUrlsItPrintsAndStopsCleanly) {
    TempFolder folder;
    const auto tables = folder.Path() / "tables.json";
    ASSERT_TRUE(platform::AtomicWriteFile(tables, R"({"appVersion":{"minVal":42}})"));
    ServicesProcess services({"--port", "0", "--data", (folder.Path() / "data").string(),
                              "--server-tables", tables.string()});

    std::string base;
    for (std::string line = services.ReadLine(); !line.empty() && base.empty();
         line = services.ReadLine()) {
        if (line.starts_with("  backend")) base = line.substr(line.find("http://"));
    }
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;

    platform::CompletionQueue queue;
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    platform::HttpResponse answer;
    bool done = false;
    client.Send({HttpMethod::Get, base + "/db/appVersion/minVal.json", {}, {}, 2, 5},
                [&](const platform::HttpResponse& r) {
                    answer = r;
                    done = true;
                });
    ASSERT_TRUE(testing_support::DrainUntil(queue, [&] { return done; }));
    EXPECT_EQ(answer.body, "42");
    EXPECT_EQ(services.Stop(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "backend.sqlite"));
}

TEST(ServicesExecutable, BadFlagsAreRefused) {
    ServicesProcess services({"--port", "70000"});
    EXPECT_EQ(services.ReadLine(), "");  // nothing served
    EXPECT_NE(services.Stop(), 0);
}

}  // namespace
