/*
 * Registers the settings of a primitive mesh and supplies the text names of its shapes. Model
 * parts load their mesh through the same enum, so the names serve both components.
 */
#include "engine/visual/MeshRenderer.h"

namespace eng {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t)
{
    t.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("size", &MeshRenderer::size)
        .field("striped", &MeshRenderer::striped)
        .field("textureScale", &MeshRenderer::textureScale)
        .field("textureOffset", &MeshRenderer::textureOffset)
        .field("castShadows", &MeshRenderer::castShadows);
}

const std::vector<std::pair<MeshRenderer::Mesh, const char*>>& EnumNames<MeshRenderer::Mesh>::list()
{
    using M = MeshRenderer::Mesh;
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. A new Mesh value needs its pair here.
    static const std::vector<std::pair<M, const char*>> names = {
        {M::Box, "box"},           {M::Sphere, "sphere"}, {M::Capsule, "capsule"},
        {M::Cylinder, "cylinder"}, {M::Plane, "plane"},   {M::Ramp, "ramp"},
    };
    return names;
}

} // namespace eng
