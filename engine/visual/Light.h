#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumField.h"

namespace eng {

// A light. A directional one shines along its object's forward; a point one from its position
// out to `range`.
class Light : public Component {
public:
    enum class Type { Directional, Point };

    static void reflect(TypeBuilder<Light>& t);

    Type type = Type::Directional;
    Vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
};

template <>
struct EnumNames<Light::Type> {
    static constexpr bool known = true;
    static const std::vector<std::pair<Light::Type, const char*>>& list();
};

} // namespace eng
