#pragma once
// Records keyed by a string id, and the data table assets that hold them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/prefab.h"
#include "engine/fwd.h"

namespace game {

struct BaseData {
    std::string id;

    const std::string& ID() const { return id; }
    void SetID(std::string value) { id = std::move(value); }
    /// The id read as an integer (0, with an error line, when it is not one).
    int IdAsInt() const;
};

/// A data table: rows in authored order (callers may index them by position).
template <class T>
class BaseDatabase : public engine::Asset {
public:
    std::vector<T> data;

    int ListCount() const { return static_cast<int>(data.size()); }
    /// True when `valToGet` is not a valid row index.
    bool LimitReached(int valToGet) const { return valToGet >= ListCount(); }
    /// The first row with exactly this id, or nullptr.
    const T* GetFile(std::string_view rowId) const {
        for (const T& row : data) {
            if (row.id == rowId) return &row;
        }
        return nullptr;
    }
};

class IconData : public BaseData {
public:
    const engine::SpriteRef& IconSprite() const { return m_iconSprite; }

    /// The icon record and its table.
    static void Register(engine::Registry& r);

private:
    engine::SpriteRef m_iconSprite;
};

class IconDatabase : public BaseDatabase<IconData> {};

/// The app's version number as decimal text (a build number).
class AppVersionData : public engine::Asset {
public:
    std::string bundleId;

    static void Register(engine::Registry& r);
};

}  // namespace game
