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

// A turn of the screen plane, in pixels with y down: p' = M p + offset with M = [[c, s], [-s, c]],
// a counter-clockwise turn as seen on the screen for a positive angle.
struct ScreenTurn {
    float c = 1.0f;
    float s = 0.0f;
    Vec2 offset{0.0f};

    // Counter-clockwise by `degrees` about `centre`.
    static ScreenTurn about(Vec2 centre, float degrees);
    bool identity() const { return s == 0.0f && c == 1.0f && offset == Vec2(0.0f); }
    Vec2 apply(Vec2 p) const { return Vec2(c * p.x + s * p.y, -s * p.x + c * p.y) + offset; }
    // This turn after `first`.
    ScreenTurn after(const ScreenTurn& first) const;
    ScreenTurn inverse() const;
};

} // namespace eng
