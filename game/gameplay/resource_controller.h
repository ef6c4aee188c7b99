#pragma once
// A bounded resource (health): the value never goes below 0, nor above the maximum when one
// is set, and its display follows it.
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class ResourceDisplay;

class ResourceController : public engine::Component {
public:
    float maxVal = 0;
    float currVal = 0;
    engine::Ref<ResourceDisplay> resourceDisplay;

    static void Register(engine::Registry& r);

    float MaxVal() const { return maxVal; }
    float CurrVal() const { return currVal; }
    /// Stores the value limited to [0, maxVal] (no upper limit while maxVal is 0 or less).
    void SetCurrVal(float value);

    void Start() override { ResourceStart(); }

protected:
    virtual void ResourceStart();
    void RefreshDisplay();
};

}  // namespace game
