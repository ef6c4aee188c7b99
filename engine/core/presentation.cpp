/*
 * Adds the built-in systems to the engine and tells its content which sprite and clip names exist.
 * The names come either straight from the JSON tables or from the loaded table assets. The audio
 * system must have been added before ConnectPresentationContent runs, or the clips are not handed
 * to it.
 */
#include "engine/internal/presentation.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "engine/internal/physics_world.h"
#include "engine/tweens/tween.h"
#include "engine/ui/ui_system.h"
#include "platform/files.h"
#include "platform/json.h"

namespace engine {
namespace {

// Each name serves both as the JSON file's stem and as the asset's id.
constexpr const char* kSpriteTable = "sprites";
constexpr const char* kClipTable = "audioClips";

// The ids passed in come first and the file's are appended. When the file is missing or has no
// such array, no names are set at all, not even those passed in.
void PreloadIds(Engine& engine, const std::filesystem::path& file, const char* list,
                const char* kind, std::vector<std::string> ids = {}) {
    const auto text = platform::ReadFile(file);
    if (!text) return;
    const auto parsed = platform::ParseJson(*text);
    if (!parsed || !parsed->is_object() || !parsed->contains(list) || !(*parsed)[list].is_array())
        return;  // reported by the loader
    for (const auto& row : (*parsed)[list]) {
        // A row without a string id is skipped without losing the others.
        if (row.is_object() && row.contains("id") && row["id"].is_string())
            ids.push_back(row["id"].get<std::string>());
    }
    engine.Content().SetResourceNames(kind, std::move(ids));
}

}  // namespace

void AddBuiltinSystems(Engine& engine) {
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.AddSystem(std::make_unique<UiSystem>());
    engine.AddSystem(std::make_unique<TweenSystem>());
    engine.AddSystem(std::make_unique<AudioSystem>());
}

void PreloadResourceNames(Engine& engine, const std::filesystem::path& assetsFolder) {
    // Reads the "sprites" array of tables/sprites.json. The extra id has no row there and must
    // match the one added in ConnectPresentationContent.
    PreloadIds(engine, assetsFolder / "tables" / (std::string(kSpriteTable) + ".json"), "sprites",
               "sprite", {"particle"});
    PreloadIds(engine, assetsFolder / "tables" / (std::string(kClipTable) + ".json"), "clips",
               "clip");
}

void ConnectPresentationContent(Engine& engine) {
    // Without a loaded sprite table, this function leaves the sprite names as they were.
    if (auto* sprites = engine.Content().GetAsset<SpriteTable>(kSpriteTable)) {
        auto ids = sprites->Ids();
        ids.push_back("particle");  // the built-in dot of particle systems
        engine.Content().SetResourceNames("sprite", std::move(ids));
    }
    auto* clips = engine.Content().GetAsset<AudioClipTable>(kClipTable);
    if (clips) engine.Content().SetResourceNames("clip", clips->Ids());
    // Runs without a clip table too, in which case the audio system receives a null pointer.
    if (auto* audio = engine.GetSystem<AudioSystem>()) audio->SetClips(clips);
}

}  // namespace engine
