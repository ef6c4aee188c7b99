#pragma once
// A reference to an object template (assets/prefabs/NAME.json), set from content.
#include <string>

namespace engine {

struct ObjectDef;

class Prefab {
public:
    Prefab() = default;
    Prefab(std::string name, const ObjectDef* def) : name_(std::move(name)), def_(def) {}
    const std::string& Name() const { return name_; }
    const ObjectDef* Def() const { return def_; }
    bool Valid() const { return def_ != nullptr; }
    explicit operator bool() const { return Valid(); }

private:
    std::string name_;
    const ObjectDef* def_ = nullptr;
};

/// A named sprite; the presentation layer draws it from the sprite table.
struct SpriteRef {
    std::string name;
    bool Valid() const { return !name.empty(); }
    bool operator==(const SpriteRef&) const = default;
};

/// A colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace engine
