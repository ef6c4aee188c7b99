#include "game/core/register_core.h"

#include "engine/reflect.h"
#include "game/core/base_data.h"
#include "game/core/save_manager.h"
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

void RegisterCoreTypes(engine::Registry& r) {
    engine::RegisterRecord<IconData>(r, "IconData")
        .Field("id", &BaseData::id)
        .Field("m_iconSprite", &IconData::m_iconSprite);
    engine::RegisterAsset<IconDatabase>(r, "IconDatabase").Field("data", &IconDatabase::data);
    engine::RegisterAsset<AppVersionData>(r, "AppVersionData").Field("bundleId", &AppVersionData::bundleId);
    engine::RegisterComponent<SaveManager>(r, "SaveManager");
}

}  // namespace game
