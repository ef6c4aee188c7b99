#pragma once
// A player skin: the look, its death effect and whether it is a 2D model. The player model
// builds one itself from the scene's own model (id "default").
#include "engine/content/prefab.h"
#include "engine/fwd.h"
#include "game/foundations/base_data.h"

namespace game {

class PlayerAssetData : public BaseData {
public:
    PlayerAssetData() = default;
    PlayerAssetData(std::string _id, engine::Prefab objReference, bool use2d)
        : m_prefabReference(std::move(objReference)), m_is2d(use2d) {
        id = std::move(_id);
    }

    const engine::Prefab& PrefabReference() const { return m_prefabReference; }
    const engine::Prefab& DeathPrefab() const { return m_deathPrefab; }
    bool Is2D() const { return m_is2d; }

    /// The skin record and its table.
    static void Register(engine::Registry& r);

private:
    engine::Prefab m_prefabReference;
    engine::Prefab m_deathPrefab;
    bool m_is2d = false;
};

class PlayerAssetDatabase : public BaseDatabase<PlayerAssetData> {};

}  // namespace game
