/*
 * Converts a record's string id to an integer and registers the icon and app version types with
 * the engine, binding each serialized field name to the member that receives its value.
 */
#include "game/foundations/base_data.h"

#include "engine/content/reflect.h"
#include "game/foundations/utilities.h"

namespace game {

int BaseData::IdAsInt() const {
    return Utilities::StringToInt(id);
}

void IconData::Register(engine::Registry& r) {
    engine::RegisterRecord<IconData>(r, "IconData")
        .Field("id", &BaseData::id)
        .Field("m_iconSprite", &IconData::m_iconSprite);
    engine::RegisterAsset<IconDatabase>(r, "IconDatabase").Field("data", &IconDatabase::data);
}

void AppVersionData::Register(engine::Registry& r) {
    engine::RegisterAsset<AppVersionData>(r, "AppVersionData")
        .Field("bundleId", &AppVersionData::bundleId);
}

}  // namespace game
