#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumField.h"

namespace eng {

// A lit primitive mesh drawn at its object: unit sized and centred before `size` and the object's
// scale. The material may be textured with stripes; moving textureOffset each frame scrolls it.
class MeshRenderer : public Component {
public:
    // Scene names: "box", "sphere", "capsule", "cylinder", "plane", "ramp".
    enum class Mesh { Box, Sphere, Capsule, Cylinder, Plane, Ramp };

    static void reflect(TypeBuilder<MeshRenderer>& t);

    Mesh mesh = Mesh::Box;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec3 size{1.0f, 1.0f, 1.0f};
    bool striped = false;
    Vec2 textureScale{1.0f, 1.0f};   // texture repeats across each face
    Vec2 textureOffset{0.0f, 0.0f};  // in repeats
    bool castShadows = true;         // false for ground that only receives shadows

    void setTextureOffset(Vec2 offset) { textureOffset = offset; }
    void setColor(const Vec4& c) { color = c; }
};

template <>
struct EnumNames<MeshRenderer::Mesh> {
    static constexpr bool known = true;
    static const std::vector<std::pair<MeshRenderer::Mesh, const char*>>& list();
};

} // namespace eng
