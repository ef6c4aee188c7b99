// Costs of the network layer: what a frame pays to drain results, a loopback round trip
// through the HTTP client and the backend client, and the emulator's storage.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "devservices/backend_emulator.h"
#include "devservices/backend_store.h"
#include "platform/backend.h"
#include "platform/http.h"

namespace {

std::filesystem::path BenchFolder(const char* name) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("galerun-bench-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder);
    return folder;
}

std::unique_ptr<devservices::BackendEmulator> StartEmulator(const char* name) {
    devservices::BackendEmulatorOptions options;
    options.dataFolder = BenchFolder(name);
    options.serverTables = GALERUN_ASSETS_DIR "/server/tables.json";
    std::string error;
    return devservices::BackendEmulator::Start(options, &error);
}

// The main loop's share when no result is waiting: one lock per frame.
void BM_DrainEmptyQueue(benchmark::State& state) {
    platform::CompletionQueue queue;
    for (auto _ : state) benchmark::DoNotOptimize(queue.Drain());
}
BENCHMARK(BM_DrainEmptyQueue);

// A GET over loopback, from Send to the callback on the draining thread.
void BM_HttpRoundTrip(benchmark::State& state) {
    auto emulator = StartEmulator("http");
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
    auto emulator = StartEmulator("backend");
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
    auto folder = BenchFolder("store");
    std::filesystem::create_directories(folder);
    auto store = devservices::BackendStore::Open(folder / "backend.sqlite", &error);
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
