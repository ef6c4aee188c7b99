/*
 * Turns one reward into the icon and label a slice displays. Initialize keeps a copy of the
 * reward, marks the slice as filled and chooses what to show by the reward's type string; that
 * copy is what WheelLock hands to the spin screen when the wheel stops. Managers and scene
 * references are checked for null, so a slice lacking one still holds its reward and merely shows
 * less.
 */
#include "game/spinwheel/spin_wheel_slice.h"

#include "engine/content/reflect.h"
#include "game/economy/currency_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

void SpinWheelSlice::Register(engine::Registry& r) {
    engine::RegisterComponent<SpinWheelSlice>(r, "SpinWheelSlice")
        .Field("rewardId", &SpinWheelSlice::rewardId)
        .Field("rewardImage", &SpinWheelSlice::rewardImage)
        .Field("rewardName", &SpinWheelSlice::rewardName);
}

// Looked up on first use and again while the reference is empty; the result can still be null, so
// callers test it.
CurrencyManager* SpinWheelSlice::Currency() {
    if (!currencyManager) currencyManager = CurrencyManager::Instance();
    return currencyManager.Get();
}

void SpinWheelSlice::Initialize(const WheelRewardData& rewardData) {
    wheelReward = rewardData;
    // While this is false, WheelLock reports a miss for the slice.
    initialized = true;
    const std::string& type = wheelReward.Type();
    if (type == "currency") {
        if (CurrencyManager* currency = Currency()) {
            // "Coins" is the key the spin screen pays: read it as coins without a parse error.
            const CurrencyType kind = wheelReward.Key() == "Coins"
                                          ? CurrencyType::coins
                                          : currency->StringToCurrency(wheelReward.Key());
            SetSliceImage(currency->GetCurrencyIcon(kind));
            SetSliceText(currency->MakeCostString(kind, wheelReward.Val(), false));
        }
    } else if (type == "tvl") {
        // The jackpot's amount is drawn when it is won: the slice promises a gift, not a sum.
        if (CurrencyManager* currency = Currency()) SetSliceImage(currency->GetTVLIcon(true));
        SetSliceText("Gift box");
    } else if (type == "spin") {
        if (SpinWheelManager* spins = SpinWheelManager::Instance())
            SetSliceImage(spins->SpinIcon());
        // Val is the number of spins: 2 reads "2 spin".
        SetSliceText(std::to_string(wheelReward.Val()) + " spin");
    } else if (type == "none") {
        // The key is the label itself here, and the image stays as the scene set it.
        SetSliceText(wheelReward.Key());
    }
}

void SpinWheelSlice::SetSliceImage(const engine::SpriteRef& sprite) {
    if (engine::SpriteRenderer* image = rewardImage.Get()) image->sprite = sprite;
}

void SpinWheelSlice::SetSliceText(const std::string& text) {
    if (engine::Text* label = rewardName.Get()) label->text = text;
}

}  // namespace game
