#pragma once
// What a new frame changes of the picture a window shows, so that the window draws again only
// the part that changed, and nothing when nothing moved by as much as half a pixel.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/draw_list.h"

namespace engine {

struct ScreenChange {
    bool any = false;                 ///< something changed by enough to be seen
    bool whole = false;               ///< draw the whole canvas again
    std::vector<ScreenRect> regions;  ///< otherwise the parts to draw again: canvas pixels, y up
};

/// Compares what the window shows with the next frame's draw list. An item that moved or
/// resized by less than `tolerance` canvas pixels, and changed in nothing else, is not a
/// change. When something is, the regions (apart from each other) hold the old and new place
/// of every item that differs at all, so that what is drawn again matches the next list
/// exactly.
ScreenChange CompareScreens(const DrawList& shown, const DrawList& next, glm::vec2 canvas,
                            float tolerance);

}  // namespace engine
