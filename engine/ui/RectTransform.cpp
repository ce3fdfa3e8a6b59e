/*
 * Works out where an interface element lies on the screen and whether a point falls on it. Frames
 * are built by climbing to the nearest enabled canvas, or to the scene root, and laying out each
 * RectTransform on the way back down. Roll is left out of those frames and gathered separately as
 * a ScreenTurn, so hit testing has to combine the two. Nothing is cached: each query walks the
 * parents again.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace eng {

namespace {

// An object's layout rectangle in its own units (x, y of the bottom left corner, y up) and the map
// from those units to screen pixels with y up: pixels = scale * p + offset.
struct Frame {
    Vec2 origin{0.0f};
    Vec2 size{0.0f};
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
};

// With the default anchors, pivot and size in a 1280 x 720 parent, both anchor corners are (640,
// 360), so the size is sizeDelta alone, 100 x 100, and the origin is (590, 310).
Frame layout(const RectTransform& rt, const Frame& parent)
{
    const Vec2 anchorLow = parent.origin + rt.anchorMin * parent.size;
    const Vec2 anchorHigh = parent.origin + rt.anchorMax * parent.size;
    const Vec2 size = (rt.anchorMax - rt.anchorMin) * parent.size + rt.sizeDelta;
    const Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * rt.pivot + rt.anchoredPosition;
    const Vec3 s3 = rt.object().localScale();
    const Vec2 s(s3.x, s3.y);
    Frame f;
    f.size = size;
    f.origin = pivotPoint - rt.pivot * size;
    // Own units to parent units: pivotPoint + s * (p - pivotPoint).
    f.scale = parent.scale * s;
    f.offset = parent.scale * (pivotPoint - s * pivotPoint) + parent.offset;
    return f;
}

Frame frameOf(const Object& o, Vec2 screen)
{
    // An enabled canvas ends the climb. Its size is the screen divided by its scale factor, so it
    // covers the screen whatever its parents or its own RectTransform say.
    for (Canvas* c : o.getComponents<Canvas>()) {
        if (c->enabled()) {
            const float k = c->scaleFactor(screen);
            Frame f;
            f.size = screen / k;
            f.scale = Vec2(k);
            return f;
        }
    }
    // An object without a RectTransform hands its parent's frame on unchanged.
    Frame parent;
    if (o.parent()) {
        parent = frameOf(*o.parent(), screen);
    } else {
        parent.size = screen;
    }
    if (const RectTransform* rt = o.getComponent<RectTransform>()) {
        return layout(*rt, parent);
    }
    return parent;
}

} // namespace

void RectTransform::reflect(TypeBuilder<RectTransform>& t)
{
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectTransform::screenRect(Vec2 screenSize) const
{
    const Frame f = frameOf(object(), screenSize);
    const Vec2 a = f.scale * f.origin + f.offset;
    const Vec2 b = f.scale * (f.origin + f.size) + f.offset;
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative.
    const Vec2 low = glm::min(a, b);
    const Vec2 high = glm::max(a, b);
    return Rect{low.x, screenSize.y - high.y, high.x - low.x, high.y - low.y};
}

Rect RectTransform::screenRect() const { return screenRect(engine().system<UiSystem>().screenSize()); }

ScreenTurn RectTransform::screenTurn(Vec2 screenSize) const
{
    ScreenTurn turn;
    for (const Object* o = &object(); o; o = o->parent()) {
        const Canvas* canvasHere = o->getComponent<Canvas>();
        if (canvasHere && canvasHere->enabled()) {
            break;
        }
        const RectTransform* rt = o->getComponent<RectTransform>();
        const float roll = o->localEulerAngles().z;
        if (rt && roll != 0.0f) {
            const Rect r = rt->screenRect(screenSize);
            // The pivot counts from the bottom while `r` counts from the top, hence 1 - pivot.y.
            const Vec2 pivotPoint(r.x + rt->pivot.x * r.w, r.y + (1.0f - rt->pivot.y) * r.h);
            // Pivots come from the unturned layout, so the child's turn has to be applied first
            // and each parent's after it.
            turn = ScreenTurn::about(pivotPoint, roll).after(turn);
        }
    }
    return turn;
}

bool RectTransform::containsScreenPoint(Vec2 point, Vec2 screenSize) const
{
    const ScreenTurn turn = screenTurn(screenSize);
    // The point is turned back instead of turning the rectangle, which keeps the test a plain
    // axis-aligned one.
    return screenRect(screenSize).contains(turn.identity() ? point : turn.inverse().apply(point));
}

Canvas* RectTransform::canvas() const
{
    for (const Object* o = &object(); o; o = o->parent()) {
        for (Canvas* c : o->getComponents<Canvas>()) {
            if (c->enabled()) {
                return c;
            }
        }
    }
    return nullptr;
}

} // namespace eng
