#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Rect.h"

namespace eng {

class Canvas;

// An interface element's rectangle, laid out in its parent's rectangle (a parent RectTransform, or
// the canvas, which covers the screen). Layout units are canvas units with y up: anchor (0, 0) is
// the parent's bottom left corner, (1, 1) its top right.
//   anchor corners = parent corner + anchorMin / anchorMax * parent size
//   size           = (anchorMax - anchorMin) * parent size + sizeDelta
//   pivot point    = the point at `pivot` between the anchor corners, moved by anchoredPosition
//   rect           = placed so that its own `pivot` point (0..1 across it) sits on the pivot point
// The object's local scale (x, y) scales the rect and everything under it about the pivot point;
// its local roll (the rotation about z, the screen axis) turns the element and everything under
// it about the pivot point, counter-clockwise for a positive angle. Its local position, pitch and
// yaw play no part.
class RectTransform : public Component {
public:
    static void reflect(TypeBuilder<RectTransform>& t);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // The rectangle on a screen of this size, in pixels with y down from the top.
    Rect screenRect(Vec2 screenSize) const;
    // At the UiSystem's screen size.
    Rect screenRect() const;
    // How the element is turned on the screen: its own roll and those of its parents, each about
    // its pivot point. screenRect is the rectangle before the turn.
    ScreenTurn screenTurn(Vec2 screenSize) const;
    // Whether a screen point lies on the turned rectangle.
    bool containsScreenPoint(Vec2 point, Vec2 screenSize) const;
    // The nearest enabled Canvas on this object or above it; nullptr outside any canvas.
    Canvas* canvas() const;
};

} // namespace eng
