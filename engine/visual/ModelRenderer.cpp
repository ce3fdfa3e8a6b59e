/*
 * Loads the parts of a model from JSON and registers the part list. Each key is handed to the
 * loader of its field's own type, so colours, vectors and shapes read as they do elsewhere, and
 * errors go to the shared LoadContext.
 */
#include "engine/visual/ModelRenderer.h"

namespace eng {

void FieldTraits<ModelPart>::load(ModelPart& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!j.is_object()) {
        ctx.fail("expected a model part {\"name\", \"mesh\", \"color\", \"size\", \"position\", \"rotation\"}");
        return;
    }
    // Starts from defaults so that nothing of an earlier value survives: {"mesh": "sphere"} gives
    // a white unit sphere at the object's origin.
    out = ModelPart{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name") {
            FieldTraits<std::string>::load(out.name, it.value(), ctx);
        } else if (key == "mesh") {
            FieldTraits<MeshRenderer::Mesh>::load(out.mesh, it.value(), ctx);
        } else if (key == "color") {
            FieldTraits<Vec4>::load(out.color, it.value(), ctx);
        } else if (key == "size") {
            FieldTraits<Vec3>::load(out.size, it.value(), ctx);
        } else if (key == "position") {
            FieldTraits<Vec3>::load(out.position, it.value(), ctx);
        } else if (key == "rotation") {
            FieldTraits<Quat>::load(out.rotation, it.value(), ctx);
        } else {
            // An unknown key is reported, and the loop goes on to the remaining keys.
            ctx.fail("model part: unknown key '" + key + "' (name, mesh, color, size, position, rotation)");
        }
    }
}

void ModelRenderer::reflect(TypeBuilder<ModelRenderer>& t) { t.field("parts", &ModelRenderer::parts); }

} // namespace eng
