#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

class RectTransform;

// A value in a range, shown by a fill rectangle that grows from the left.
class Slider : public Component {
public:
    static void reflect(TypeBuilder<Slider>& t);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    // In minValue ... maxValue; kept there by setValue and when the scene loads.
    float value = 0.0f;
    // Optional: its anchorMax.x follows the value (0 at minValue, 1 at maxValue).
    Ref<RectTransform> fillRect;

    // Clamps to the range; not a number gives minValue.
    void setValue(float v);
    // The value's place in the range, 0 ... 1.
    float normalizedValue() const;

    void awake() override { setValue(value); }
};

} // namespace eng
