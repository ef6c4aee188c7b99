#include "game/core/register_core.h"

#include "engine/audio_content.h"
#include "engine/reflect.h"
#include "game/core/audio_manager.h"
#include "game/core/base_data.h"
#include "game/core/cheat_manager.h"
#include "game/core/game_manager.h"
#include "game/core/loading_screen.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/core/secure_int.h"

namespace engine {

// A SecureInt is authored as its clear value.
template <>
struct ContentCodec<game::SecureInt> {
    static void Read(game::SecureInt& out, const ContentJson& j, LoadContext& ctx) {
        int value = 0;
        const size_t before = ctx.ErrorCount();
        ReadValue(value, j, ctx);
        if (ctx.ErrorCount() > before) return;
        out.valOut = value;
        out.OnAfterDeserialize();
    }
};

}  // namespace engine

namespace game {

void RegisterBootTypes(engine::Registry& r);
void RegisterAudioTypes(engine::Registry& r);

void RegisterCoreTypes(engine::Registry& r) {
    engine::RegisterRecord<IconData>(r, "IconData")
        .Field("id", &BaseData::id)
        .Field("m_iconSprite", &IconData::m_iconSprite);
    engine::RegisterAsset<IconDatabase>(r, "IconDatabase").Field("data", &IconDatabase::data);
    engine::RegisterAsset<AppVersionData>(r, "AppVersionData")
        .Field("bundleId", &AppVersionData::bundleId);
    engine::RegisterComponent<SaveManager>(r, "SaveManager");
    RegisterBootTypes(r);
    RegisterAudioTypes(r);
}

void RegisterBootTypes(engine::Registry& r) {
    engine::RegisterEnum<AppState>(
        r, "AppState",
        {{"Valid", AppState::Valid}, {"NoNet", AppState::NoNet}, {"Outdated", AppState::Outdated}});
    engine::RegisterComponent<GameManager>(r, "GameManager")
        .Field("loadFromGameScene", &GameManager::loadFromGameScene)
        .Field("use2D", &GameManager::use2D)
        .Field("ratingCooldownVal", &GameManager::ratingCooldownVal)
        .Field("mainCam", &GameManager::mainCam)
        .Field("iconDB", &GameManager::iconDB)
        .Field("appVersion", &GameManager::appVersion)
        .Field("backButtons", &GameManager::backButtons)
        .Field("timeServer", &GameManager::timeServer)
        .Method("ToggleLoadType", &GameManager::ToggleLoadType)
        .Method("ToggleMainCam", &GameManager::ToggleMainCam)
        .Method("SetGameLoaded", &GameManager::SetGameLoaded);
    engine::RegisterComponent<CheatManager>(r, "CheatManager")
        .Field("ignoreRatingCooldown", &CheatManager::ignoreRatingCooldown);
    engine::RegisterComponent<SceneController>(r, "SceneController");
    engine::RegisterComponent<LoadingScreenController>(r, "LoadingScreenController")
        .Field("loadingProg", &LoadingScreenController::loadingProg);
    engine::RegisterComponent<LoadingSpinner>(r, "LoadingSpinner")
        .Field("spinImage", &LoadingSpinner::spinImage)
        .Field("loadingText", &LoadingSpinner::loadingText)
        .Field("spinSpeed", &LoadingSpinner::spinSpeed)
        .Field("loadText", &LoadingSpinner::loadText);
    engine::RegisterComponent<RestartGame>(r, "RestartGame");
}

void RegisterAudioTypes(engine::Registry& r) {
    engine::RegisterRecord<AudioFile>(r, "AudioFile")
        .Field("id", &BaseData::id)
        .Field("audioClip", &AudioFile::audioClip)
        .Field("isLooping", &AudioFile::isLooping)
        .Field("mixerGroup", &AudioFile::mixerGroup)
        .Field("volume", &AudioFile::volume);
    engine::RegisterAsset<AudioDatabase>(r, "AudioDatabase").Field("data", &AudioDatabase::data);
    engine::RegisterComponent<AudioObject>(r, "AudioObject");
    engine::RegisterComponent<AudioManager>(r, "AudioManager")
        .Field("audioDatabase", &AudioManager::audioDatabase);
}

}  // namespace game
