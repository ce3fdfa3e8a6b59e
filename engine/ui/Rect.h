#pragma once
#include "engine/core/Math.h"

namespace eng {

// A screen rectangle in pixels: x right, y down from the top left.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    Vec2 center() const { return Vec2(x + 0.5f * w, y + 0.5f * h); }
    // Left and top edges inside, right and bottom edges outside.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

} // namespace eng
