#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumField.h"

namespace eng {

// The root of a screen-space interface: it covers the whole screen, and the elements under it are
// laid out in canvas units of `referenceResolution` scaled to the screen.
//
// Scale factor (pixels per canvas unit), with w, h the screen size and rw, rh the reference:
//   ConstantPixelSize: 1.
//   ScaleWithScreenSize, MatchWidthOrHeight: 2^lerp(log2(w / rw), log2(h / rh), matchWidthOrHeight),
//     so 0 follows the width, 1 the height, and values between blend them.
//   ScaleWithScreenSize, Shrink: min(w / rw, h / rh); the reference area always fits the screen.
class Canvas : public Component {
public:
    enum class ScaleMode { ScaleWithScreenSize, ConstantPixelSize };
    enum class MatchMode { MatchWidthOrHeight, Shrink };

    static void reflect(TypeBuilder<Canvas>& t);

    Vec2 referenceResolution{800.0f, 600.0f};
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    MatchMode screenMatchMode = MatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    // Canvases draw in increasing order; the later one is on top.
    int sortingOrder = 0;

    float scaleFactor(Vec2 screenSize) const;
    // At the UiSystem's screen size.
    float scaleFactor() const;
};

template <>
struct EnumNames<Canvas::ScaleMode> {
    static constexpr bool known = true;
    static const std::vector<std::pair<Canvas::ScaleMode, const char*>>& list();
};

template <>
struct EnumNames<Canvas::MatchMode> {
    static constexpr bool known = true;
    static const std::vector<std::pair<Canvas::MatchMode, const char*>>& list();
};

} // namespace eng
