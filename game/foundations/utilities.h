#pragma once
// Small stateless helpers: parsing, weighted random choice and screen-space tests on the
// main camera.
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Utilities {
public:
    /// The integer the text denotes (optional sign, blanks around allowed); 0 and an error
    /// line when it is not a valid 32-bit integer.
    static int StringToInt(std::string_view toParse);
    /// Whether the world position is on screen along "x" or "y" (bounds included).
    static bool InScreenBounds(glm::vec3 position, std::string_view axis);
    /// The world position moved into the screen rectangle, depth unchanged.
    static glm::vec3 ClampToScreen(glm::vec3 position, bool use3DCam);
    /// The world point (x, y) under a screen point in pixels.
    static glm::vec2 GetScreenToWorld(glm::vec2 screenPoint);
    /// Weighted random choice: chances[i] is the weight of ids[i]; "" when nothing is drawn.
    static std::string RandomizeData(const std::vector<std::string>& ids,
                                     const std::vector<float>& chances);
};

}  // namespace game
