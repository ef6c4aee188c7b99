#pragma once
// A reference to an object template (assets/prefabs/NAME.json), set from content.
// A template is either content or a copy of a live object (Engine::MakeTemplate).
#include <memory>
#include <string>

namespace engine {

struct ObjectDef;
class LiveTemplate;

class Prefab {
public:
    Prefab() = default;
    Prefab(std::string name, const ObjectDef* def) : name_(std::move(name)), def_(def) {}
    Prefab(std::string name, std::shared_ptr<const LiveTemplate> live)
        : name_(std::move(name)), live_(std::move(live)) {}
    const std::string& Name() const { return name_; }
    const ObjectDef* Def() const { return def_; }
    const LiveTemplate* Live() const { return live_.get(); }
    bool Valid() const { return def_ != nullptr || live_ != nullptr; }
    explicit operator bool() const { return Valid(); }

private:
    std::string name_;
    const ObjectDef* def_ = nullptr;
    std::shared_ptr<const LiveTemplate> live_;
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
