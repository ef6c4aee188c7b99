/*
 * Looks up sprites by id, swaps in run-time images, and feeds a sprite renderer's visible fields
 * to the drawn state.
 */
#include "engine/core/sprite.h"

#include <algorithm>

#include "engine/core/drawn_state.h"

namespace engine {

void SpriteRenderer::AddDrawnState(DrawnState& state) const {
    state.Add(sprite.name).Add(color).Add(size).Add(sortingOrder).Add(textureOffset);
}

// The pointer refers into the vector, so a SetImage that adds a sprite can invalidate it.
const SpriteData* SpriteTable::Find(const std::string& id) const {
    for (const auto& s : sprites) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

void SpriteTable::SetImage(const std::string& id, RgbaImage image) {
    auto it = std::find_if(sprites.begin(), sprites.end(),
                           [&](const SpriteData& s) { return s.id == id; });
    if (it == sprites.end()) {
        sprites.push_back({});
        it = std::prev(sprites.end());
        it->id = id;
    }
    it->pixels = {static_cast<float>(image.width), static_cast<float>(image.height)};
    it->image = std::make_shared<const RgbaImage>(std::move(image));
    // The count starts at 0, so a newly added sprite is at version 1 after its first image.
    ++it->imageVersion;
}

std::vector<std::string> SpriteTable::Ids() const {
    std::vector<std::string> ids;
    ids.reserve(sprites.size());
    for (const auto& s : sprites) ids.push_back(s.id);
    return ids;
}

}  // namespace engine
