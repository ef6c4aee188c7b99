/*
 * Keeps the message first and then asks the scene controller for the popup scene, so that the
 * popup finds its text when it starts.
 */
#include "game/core/message_popup.h"

#include "game/core/scene_controller.h"

namespace game {

void MessagePopup::Keep(const std::string& header, const std::string& content,
                        const std::string& iconId) {
    header_ = header;
    content_ = content;
    icon_ = iconId;
}

void MessagePopup::Show(const std::string& header, const std::string& content,
                        const std::string& iconId) {
    Keep(header, content, iconId);
    // Opened as a popup, so the current scene stays current; without a scene controller the
    // message is merely kept.
    if (SceneController* scenes = SceneController::Instance()) scenes->OpenSceneAsync(kScene, true);
}

bool MessagePopup::Replace(const std::string& header, const std::string& content,
                           const std::string& iconId) {
    SceneController* scenes = SceneController::Instance();
    // A popup counts as open from the moment its load is requested.
    if (!scenes || !scenes->IsSceneOpen(kScene)) {
        Show(header, content, iconId);
        return false;
    }
    // A popup still loading reads the new message as it starts; one already up is told.
    Keep(header, content, iconId);
    return true;
}

}  // namespace game
