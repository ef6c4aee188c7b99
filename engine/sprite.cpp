/*
 * Finds sprites by a linear scan, so the first of several equal ids wins, and lists ids in table
 * order.
 */
#include "engine/sprite.h"

namespace engine {

const SpriteData* SpriteTable::Find(const std::string& id) const {
    for (const auto& s : sprites) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

std::vector<std::string> SpriteTable::Ids() const {
    std::vector<std::string> ids;
    ids.reserve(sprites.size());
    for (const auto& s : sprites) ids.push_back(s.id);
    return ids;
}

}  // namespace engine
