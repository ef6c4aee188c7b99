// Costs of the network layer: what a frame pays to drain results, a loopback round trip
// through the HTTP client and the backend client, and the emulator's storage.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "devservices/backend_emulator.h"
#include "devservices/backend_store.h"
#include "platform/backend.h"
#include "platform/http.h"

namespace {

// A fresh folder for a benchmark's data, removed with it.
class BenchFolder {
public:
    explicit BenchFolder(const char* name)
        : path_(std::filesystem::temp_directory_path() /
                ("galerun-bench-" + std::to_string(::getpid()) + "-" + name)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The emulator with its data in a folder of its own; the folder goes after the emulator.
struct Emulator {
    explicit Emulator(const char* name) : folder(name) {
        devservices::BackendEmulatorOptions options;
        options.dataFolder = folder.Path();
        options.serverTables = GALERUN_ASSETS_DIR "/server/tables.json";
        std::string error;
        server = devservices::BackendEmulator::Start(options, &error);
    }
    devservices::BackendEmulator* operator->() { return server.get(); }

    BenchFolder folder;
    std::unique_ptr<devservices::BackendEmulator> server;
};

// The main loop's share when no result is waiting: one lock per frame.
void BM_DrainEmptyQueue(benchmark::State& state) {
    platform::CompletionQueue queue;
    for (auto _ : state) benchmark::DoNotOptimize(queue.Drain());
}
BENCHMARK(BM_DrainEmptyQueue);

// A GET over loopback, from Send to the callback on the draining thread.
void BM_HttpRoundTrip(benchmark::State& state) {
    Emulator emulator("http");
    platform::CompletionQueue queue;
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    const std::string url = emulator->TimeUrl();
    for (auto _ : state) {
        bool done = false;
        client.Send({platform::HttpMethod::Get, url, {}, {}, 2, 5},
                    [&](const platform::HttpResponse& r) {
                        done = true;
                        if (!r.Ok()) state.SkipWithError(r.error.c_str());
                    });
        while (!done) queue.Drain();
    }
}
BENCHMARK(BM_HttpRoundTrip)->UseRealTime();

// A server-table read through the backend client, completed on its worker thread.
void BM_BackendTableRead(benchmark::State& state) {
    Emulator emulator("backend");
    platform::RestBackendSettings settings;
    settings.serviceUrl = emulator->BaseUrl();
    platform::RestBackend backend(settings);
    backend.SetDatabaseUrl(emulator->DatabaseUrl());
    const auto at = platform::DatabaseReference{}.Child("tvlWheel").Child("tvl");
    for (auto _ : state) {
        std::atomic<bool> done{false};
        backend.GetValue(at, [&](const platform::DatabaseResult& r) {
            if (!r.ok) state.SkipWithError(r.error.c_str());
            done.store(true, std::memory_order_release);
        });
        while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
    }
}
BENCHMARK(BM_BackendTableRead)->UseRealTime();

// Replacing and reading back a player-sized record in the emulator's SQLite tree.
void BM_StorePutGetRecord(benchmark::State& state) {
    std::string error;
    const BenchFolder folder("store");
    auto store = devservices::BackendStore::Open(folder.Path() / "backend.sqlite", &error);
    platform::Json record;
    for (int i = 0; i < state.range(0); ++i)
        record["field" + std::to_string(i)] = {{"value", i}, {"name", "item"}};
    for (auto _ : state) {
        store->Put({"players", "acc"}, record, &error);
        benchmark::DoNotOptimize(store->Get({"players", "acc"}));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_StorePutGetRecord)->Arg(10)->Arg(100);

}  // namespace
