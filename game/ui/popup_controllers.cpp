/*
 * Drives three small popups from state that GameManager holds. The rating popup passes the answer
 * to the manager and a save file, then closes its scene. The message popup copies header, text and
 * icon out of the manager at Start and on each replacement, and it needs Awake to have run first,
 * since the authored icon must be taken before a message overwrites it. The connection popup picks
 * its display from the app state once, at Start.
 */
#include "game/ui/popup_controllers.h"

#include "engine/content/reflect.h"
#include "engine/ui/ui.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "platform/android.h"

namespace game {
namespace {}  // namespace

void RatingController::Register(engine::Registry& r) {
    engine::RegisterEnum<RateState>(
        r, "RateState",
        {{"Rated", RateState::Rated}, {"Later", RateState::Later}, {"Never", RateState::Never}});
    engine::RegisterComponent<RatingController>(r, "RatingController")
        .Method("RateGame", &RatingController::RateGame);
}

void RatingController::RateGame(int rateState) {
    const auto answer = static_cast<RateState>(rateState);
    // Never counts as rated too: answers 0 and 2 pass true here, while 1 passes false.
    if (GameManager* gm = GameManager::Instance())
        gm->SetHasRated(answer == RateState::Rated || answer == RateState::Never);
    if (answer == RateState::Rated)
        platform::Android::Launcher().OpenUrl(GameManager::GoogleGameLink());
    // The raw number goes to disk, so the values of RateState must keep their meaning for saves
    // already written.
    SaveManager::SaveData(rateState, "rateState", false);
    if (SceneController* scenes = SceneController::Instance())
        scenes->CloseSceneAsync("RatingPopup");
}

void MessagePopupController::Register(engine::Registry& r) {
    engine::RegisterComponent<MessagePopupController>(r, "MessagePopupController")
        .Field("headerText", &MessagePopupController::headerText)
        .Field("contentText", &MessagePopupController::contentText)
        .Field("iconImage", &MessagePopupController::iconImage);
}

void MessagePopupController::Awake() {
    if (engine::Image* icon = iconImage.Get()) {
        authoredIcon_ = icon->sprite;
        authoredIconRotation_ = icon->GetTransform().LocalRotation();
    }
}

void MessagePopupController::OnEnable() {
    if (GameManager* gm = GameManager::Instance())
        Listen(gm->OnMsgPopupReplaced, [this] { ShowMessage(); });
}

void MessagePopupController::Start() {
    ShowMessage();
}

void MessagePopupController::ShowMessage() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::SetText(headerText, gm->MsgPopupHeader());
    engine::SetText(contentText, gm->MsgPopupContent());
    engine::Image* icon = iconImage.Get();
    if (!icon) return;
    // "default" keeps the popup's own icon, as authored (a replaced message may have changed it).
    const bool own = gm->MsgPopupIcon() == "default";
    // An icon from the manager is drawn with the identity rotation; the authored rotation belongs
    // to the authored sprite, so the two are always switched together.
    icon->GetTransform().SetLocalRotation(own ? authoredIconRotation_ : glm::quat(1, 0, 0, 0));
    icon->sprite = own ? authoredIcon_ : gm->GetIcon(gm->MsgPopupIcon());
}

void NoConnectController::Register(engine::Registry& r) {
    engine::RegisterComponent<NoConnectController>(r, "NoConnectController")
        .Field("noConnectDisplay", &NoConnectController::noConnectDisplay)
        .Field("forceUpdateDisplay", &NoConnectController::forceUpdateDisplay)
        .Method("GoToStore", &NoConnectController::GoToStore);
}

bool NoConnectController::IsTargetState(AppState currState) {
    // Without a manager the answer is false for every state, so Start shows neither display.
    return gameManager.Or(false, [&](GameManager& gm) { return gm.CurrAppState() == currState; });
}

void NoConnectController::Start() {
    engine::SetShown(noConnectDisplay, IsTargetState(AppState::NoNet));
    engine::SetShown(forceUpdateDisplay, IsTargetState(AppState::Outdated));
}

void NoConnectController::GoToStore() {
    platform::Android::Launcher().OpenUrl(GameManager::GoogleGameLink());
}

}  // namespace game
