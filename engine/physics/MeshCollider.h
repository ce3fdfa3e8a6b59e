#pragma once
#include "engine/physics/Collider.h"

#include <string>
#include <vector>

namespace eng {

// A triangle mesh: a built-in one by name ("box": the unit cube; "ramp": the unit wedge rising
// along +z, as the renderer draws it), or `vertices` with three `indices` per triangle when
// `mesh` is empty. The vertices scale with the object's world scale. A convex collider is the
// convex hull of the vertices; a triangle mesh cannot move freely, so on a dynamic body the
// collider is always its convex hull.
class MeshCollider : public Collider {
public:
    static void reflect(TypeBuilder<MeshCollider>& t);

    std::string mesh;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    bool convex = false;

protected:
    ColliderShape shape(const Vec3& scale, MotionType motion) const override;
    uint64_t geometryKey() const override;
    bool shapeFollowsMotion() const override { return !convex; }

private:
    // The fields last keyed and their key: the same bits give it again without hashing.
    mutable bool keyed_ = false;
    mutable std::string keyedMesh_;
    mutable bool keyedConvex_ = false;
    mutable std::vector<Vec3> keyedVertices_;
    mutable std::vector<int> keyedIndices_;
    mutable uint64_t keyedKey_ = 0;
};

} // namespace eng
