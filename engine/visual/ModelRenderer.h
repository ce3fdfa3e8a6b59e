#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/visual/MeshRenderer.h"

#include <string>
#include <vector>

namespace eng {

// One lit primitive of a model, placed in its object's space; the name says what it is.
//   {"name": "Neck", "mesh": "box", "color": "#e8862a", "size": [0.46, 0.4, 0.4], "position": [0, 1, 0.78], "rotation": [-30, 0, 0]}
struct ModelPart {
    std::string name;
    MeshRenderer::Mesh mesh = MeshRenderer::Mesh::Box;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec3 size{1.0f, 1.0f, 1.0f};
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
};

template <>
struct FieldTraits<ModelPart> {
    static constexpr FieldKind kind = FieldKind::Other;
    static const char* typeName() { return "model part"; }
    static Value toValue(const ModelPart&) { return Value(); }
    static bool fromValue(ModelPart&, const Value&) { return false; }
    static void load(ModelPart& out, const nlohmann::json& j, LoadContext& ctx);
};

// A model of several primitives drawn at its object: one object (and one component) for what would
// otherwise be an object per piece, so a figure's limb or a prop is one thing to move and to load.
class ModelRenderer : public Component {
public:
    static void reflect(TypeBuilder<ModelRenderer>& t);

    std::vector<ModelPart> parts;
};

} // namespace eng
