// Arbitrary bytes as content: a scene, a template and a data asset. Loading and checking them
// must report errors, never crash, leak or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/engine.h"
#include "game/register_game.h"

namespace {

engine::Engine& FuzzEngine() {
    static engine::Engine* engine = [] {
        auto* e = new engine::Engine();  // lives for the whole fuzzing run
        game::RegisterGameTypes(e->GetRegistry());
        e->Content().AddAssetText(
            "icons", R"({ "type": "IconDatabase", "data": [ { "id": "checkIcon" } ] })");
        e->Content().AddPrefabText("Coin", R"({ "name": "Coin" })");
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ContentLibrary& content = FuzzEngine().Content();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    content.AddSceneText("Fuzzed", text);
    content.AddPrefabText("Fuzzed", text);
    content.AddAssetText("fuzzed", text);
    return 0;
}
