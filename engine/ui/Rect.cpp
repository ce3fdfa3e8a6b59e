/*
 * Builds, chains and reverses turns of the screen plane, each kept as a cosine, a sine and an
 * offset added after the turning.
 */
#include "engine/ui/Rect.h"

#include <cmath>

namespace eng {

ScreenTurn ScreenTurn::about(Vec2 centre, float degrees)
{
    ScreenTurn t;
    t.c = std::cos(degrees * kDegToRad);
    t.s = std::sin(degrees * kDegToRad);
    // The centre minus its own turned position, so `centre` maps onto itself.
    t.offset = centre - Vec2(t.c * centre.x + t.s * centre.y, -t.s * centre.x + t.c * centre.y);
    return t;
}

ScreenTurn ScreenTurn::after(const ScreenTurn& first) const
{
    ScreenTurn t;
    t.c = c * first.c - s * first.s;
    t.s = c * first.s + s * first.c;
    // The first offset is turned too: M (M1 p + o1) + offset.
    t.offset = apply(first.offset);
    return t;
}

ScreenTurn ScreenTurn::inverse() const
{
    ScreenTurn t;
    t.c = c;
    t.s = -s;
    t.offset = -Vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
    return t;
}

} // namespace eng
