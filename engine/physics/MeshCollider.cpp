/*
 * Turns a collider's mesh fields into a ColliderShape and into a hash key over the same fields.
 * shape() takes points from a built-in table or from the component, scales them and builds a hull
 * or a triangle mesh. geometryKey() hashes the unscaled fields and keeps a copy of them, so an
 * unchanged collider is compared instead of hashed again.
 */
#include "engine/physics/MeshCollider.h"

#include <cstring>

namespace eng {

namespace {

constexpr float h = 0.5f;  // half an edge of the unit meshes

const std::vector<Vec3> kBoxVertices = {
    {-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h}, {-h, -h, h}, {h, -h, h}, {-h, h, h}, {h, h, h}};
// Two triangles per face: the first six indices use vertices 0, 4, 6 and 2, which all have x =
// -0.5.
const std::vector<uint32_t> kBoxIndices = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                           2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};

// The slope runs from the bottom front edge (z = -0.5) to the top back edge (z = +0.5).
const std::vector<Vec3> kRampVertices = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {h, h, h}, {-h, h, h}};
const std::vector<uint32_t> kRampIndices = {0, 4, 1, 0, 5, 4, 0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5, 0, 3, 5, 1, 4, 2};

} // namespace

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t)
{
    reflectCollider(t);
    t.field("mesh", &MeshCollider::mesh)
        .field("vertices", &MeshCollider::vertices)
        .field("indices", &MeshCollider::indices)
        .field("convex", &MeshCollider::convex);
}

ColliderShape MeshCollider::shape(const Vec3& scale, MotionType motion) const
{
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    // An unknown name matches no branch and leaves both lists empty; createBody refuses a shape
    // without points.
    if (mesh == "box") {
        points = kBoxVertices;
        triangles = kBoxIndices;
    } else if (mesh == "ramp") {
        points = kRampVertices;
        triangles = kRampIndices;
    } else if (mesh.empty()) {
        points = vertices;
        triangles.assign(indices.begin(), indices.end());
    }
    for (Vec3& p : points) {
        p *= scale;
    }
    // A dynamic body needs the hull because validShape turns down a triangle mesh for it.
    if (convex || motion == MotionType::Dynamic) {
        return ColliderShape::convexHull(std::move(points));
    }
    return ColliderShape::mesh(std::move(points), std::move(triangles));
}

uint64_t MeshCollider::geometryKey() const
{
    // Vertices are compared as bits, as the hash reads them, so 0.0 and -0.0 count as different.
    if (keyed_ && keyedConvex_ == convex && keyedMesh_ == mesh && keyedVertices_.size() == vertices.size()
        && keyedIndices_ == indices
        && (vertices.empty()
            || std::memcmp(keyedVertices_.data(), vertices.data(), vertices.size() * sizeof(Vec3)) == 0)) {
        return keyedKey_;
    }
    keyed_ = true;
    keyedMesh_ = mesh;
    keyedConvex_ = convex;
    keyedVertices_ = vertices;
    keyedIndices_ = indices;
    uint64_t key = hashBytes(kHashSeed, mesh.data(), mesh.size());
    key = hashBytes(key, &convex, sizeof convex);
    key = hashBytes(key, vertices.data(), vertices.size() * sizeof(Vec3));
    keyedKey_ = hashBytes(key, indices.data(), indices.size() * sizeof(int));
    return keyedKey_;
}

} // namespace eng
