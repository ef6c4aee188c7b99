#include "engine/internal/screen_change.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Changes over this much of the canvas or more, or in more places than this, are drawn whole:
// cheaper than keeping them apart (each place draws what reaches it on its own).
constexpr float kWholeShare = 0.7f;
constexpr size_t kMostRegions = 16;

int Channel(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Colours as drawn: eight bits a channel.
bool SameColor(const Color& a, const Color& b) {
    return Channel(a.r) == Channel(b.r) && Channel(a.g) == Channel(b.g) &&
           Channel(a.b) == Channel(b.b) && Channel(a.a) == Channel(b.a);
}

bool Near(glm::vec2 a, glm::vec2 b, float tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance;
}

// Everything but the place: what the item looks like once it is drawn.
bool SameLook(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && SameColor(a.color, b.color) && a.clipped == b.clipped &&
           a.sprite == b.sprite && a.fill == b.fill && a.fillAmount == b.fillAmount &&
           a.fillOrigin == b.fillOrigin && a.fillClockwise == b.fillClockwise &&
           a.preserveAspect == b.preserveAspect && a.textureOffset == b.textureOffset &&
           a.pixelScale == b.pixelScale && a.text == b.text &&
           std::lround(a.fontPixels) == std::lround(b.fontPixels) && a.alignment == b.alignment &&
           a.wrap == b.wrap && a.bold == b.bold && SameColor(a.outlineColor, b.outlineColor) &&
           std::lround(a.outlinePixels) == std::lround(b.outlinePixels) &&
           a.tabularDigits == b.tabularDigits;
}

bool SamePlace(const DrawItem& a, const DrawItem& b, float tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (!Near(a.corners[i], b.corners[i], tolerance)) return false;
    }
    return Near(a.size, b.size, tolerance) &&
           (!a.clipped ||
            (Near(a.clip.min, b.clip.min, tolerance) && Near(a.clip.size, b.clip.size, tolerance)));
}

bool Identical(const DrawItem& a, const DrawItem& b) {
    return SameLook(a, b) && std::equal(a.corners, a.corners + 4, b.corners) && a.size == b.size &&
           (!a.clipped || a.clip == b.clip);
}

// Fully transparent items draw nothing, wherever they are.
bool Invisible(const DrawItem& item) {
    return item.kind != DrawItem::Kind::Clear && Channel(item.color.a) == 0;
}

bool Unchanged(const DrawItem& a, const DrawItem& b, float tolerance) {
    return (Invisible(a) && Invisible(b)) || (SameLook(a, b) && SamePlace(a, b, tolerance));
}

// The screen pixels an item can touch.
ScreenRect Footprint(const DrawItem& item) {
    const ScreenRect bounds = item.Bounds();
    return item.clipped ? bounds.Intersect(item.clip) : bounds;
}

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
    const glm::vec2 lo = glm::min(a.min, b.min), hi = glm::max(a.Max(), b.Max());
    return {lo, hi - lo};
}

bool Empty(const ScreenRect& r) {
    return r.size.x <= 0 || r.size.y <= 0;
}

// Adds a rectangle to a set of rectangles apart from each other, merging what it meets.
void Add(std::vector<ScreenRect>& regions, ScreenRect r) {
    if (Empty(r)) return;
    for (size_t i = 0; i < regions.size();) {
        if (regions[i].Overlaps(r)) {
            r = Union(r, regions[i]);
            regions.erase(regions.begin() + static_cast<long>(i));
            i = 0;  // the grown rectangle may meet one already passed
        } else {
            ++i;
        }
    }
    regions.push_back(r);
}

}  // namespace

ScreenChange CompareScreens(const DrawList& shown, const DrawList& next, glm::vec2 canvas,
                            float tolerance) {
    ScreenChange change;
    if (shown.size() != next.size()) {
        change.any = change.whole = true;
        return change;
    }
    for (size_t i = 0; i < next.size(); ++i) {
        if (!Unchanged(shown[i], next[i], tolerance)) {
            change.any = true;
            break;
        }
    }
    if (!change.any) return change;
    const ScreenRect all{{0, 0}, canvas};
    for (size_t i = 0; i < next.size(); ++i) {
        if (Identical(shown[i], next[i]) || (Invisible(shown[i]) && Invisible(next[i]))) continue;
        if (shown[i].kind == DrawItem::Kind::Clear || next[i].kind == DrawItem::Kind::Clear) {
            change.whole = true;
            return change;
        }
        const ScreenRect before = Footprint(shown[i]).Intersect(all);
        const ScreenRect after = Footprint(next[i]).Intersect(all);
        // A small move redraws one rectangle over both places, a jump two.
        if (!Empty(before) && !Empty(after) && before.Overlaps(after)) {
            Add(change.regions, Union(before, after));
        } else {
            Add(change.regions, before);
            Add(change.regions, after);
        }
        if (change.regions.size() > kMostRegions) {
            change.whole = true;
            change.regions.clear();
            return change;
        }
    }
    float area = 0;
    for (const ScreenRect& r : change.regions) area += r.size.x * r.size.y;
    // Only what lies off the canvas moved: nothing to draw.
    change.any = !change.regions.empty();
    change.whole = area >= kWholeShare * canvas.x * canvas.y;
    if (change.whole) change.regions.clear();
    return change;
}

}  // namespace engine
