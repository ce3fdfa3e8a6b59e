/*
 * Keeps a value inside its range and stretches the optional fill rectangle to match.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace eng {

void Slider::reflect(TypeBuilder<Slider>& t)
{
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("fillRect", &Slider::fillRect);
}

void Slider::setValue(float v)
{
    // std::clamp needs its limits in order, and minValue may be the larger one.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    value = std::isnan(v) ? low : std::clamp(v, low, high);
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMax.x = normalizedValue();
    }
}

float Slider::normalizedValue() const
{
    // Equal limits would divide by zero. A reversed range works: 2 in 10 ... 0 gives 0.8.
    return maxValue == minValue ? 0.0f : clamp01((value - minValue) / (maxValue - minValue));
}

} // namespace eng
