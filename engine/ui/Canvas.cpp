/*
 * Works out how many screen pixels one canvas unit covers, and supplies the scene names of the two
 * mode enums.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Canvas::reflect(TypeBuilder<Canvas>& t)
{
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("scaleMode", &Canvas::scaleMode)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFactor(Vec2 screenSize) const
{
    // A zero or negative size would divide by zero or have no finite logarithm, so it gives the
    // constant-size factor.
    if (scaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f ||
        screenSize.x <= 0.0f || screenSize.y <= 0.0f) {
        return 1.0f;
    }
    const float sx = screenSize.x / referenceResolution.x;
    const float sy = screenSize.y / referenceResolution.y;
    if (screenMatchMode == MatchMode::Shrink) {
        return std::min(sx, sy);
    }
    const float match = clamp01(matchWidthOrHeight);
    // Blending logarithms treats doubling and halving as equal and opposite: 1600x300 on 800x600
    // gives ratios 2 and 0.5, logs 1 and -1, so match 0.5 yields 2^0 = 1, where a plain average
    // would give 1.25.
    return std::exp2(std::log2(sx) + (std::log2(sy) - std::log2(sx)) * match);
}

float Canvas::scaleFactor() const { return scaleFactor(engine().system<UiSystem>().screenSize()); }

const std::vector<std::pair<Canvas::ScaleMode, const char*>>& EnumNames<Canvas::ScaleMode>::list()
{
    // An enum value missing from this list could not be loaded by name and would read back as an
    // empty Value.
    static const std::vector<std::pair<Canvas::ScaleMode, const char*>> names = {
        {Canvas::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
        {Canvas::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
    };
    return names;
}

const std::vector<std::pair<Canvas::MatchMode, const char*>>& EnumNames<Canvas::MatchMode>::list()
{
    static const std::vector<std::pair<Canvas::MatchMode, const char*>> names = {
        {Canvas::MatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
        {Canvas::MatchMode::Shrink, "Shrink"},
    };
    return names;
}

} // namespace eng
