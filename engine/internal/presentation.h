#pragma once
// Wiring of the presentation layer into an engine: the built-in systems every engine runs
// (physics, user interface, tweens, audio with its recorder) and the sprite and audio
// tables that content refers to by name.
#include <filesystem>

namespace engine {

class Engine;

/// Adds the physics world, the UI pointer handling, the tweens and the audio system.
void AddBuiltinSystems(Engine& engine);

/// Reads the ids of tables/sprites.json and tables/audioClips.json under `assetsFolder`, so
/// that content naming an unknown sprite or clip is an error. Missing tables leave names open.
void PreloadResourceNames(Engine& engine, const std::filesystem::path& assetsFolder);

/// After content is loaded: hands the audio table to the audio system and restricts sprite
/// and clip names to the loaded tables ("sprites", "audioClips").
void ConnectPresentationContent(Engine& engine);

}  // namespace engine
