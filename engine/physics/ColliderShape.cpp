/*
 * Builds collider geometry by value: each factory starts from the struct's defaults and sets the
 * type and the fields that go with it, so a sphere still carries the default height of 2.
 * Arguments are stored as given.
 */
#include "engine/physics/ColliderShape.h"

#include <utility>

namespace eng {

ColliderShape ColliderShape::box(const Vec3& size)
{
    ColliderShape s;
    s.type = ShapeType::Box;
    s.size = size;
    return s;
}

ColliderShape ColliderShape::sphere(float radius)
{
    ColliderShape s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    return s;
}

ColliderShape ColliderShape::capsule(float radius, float height)
{
    ColliderShape s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    return s;
}

ColliderShape ColliderShape::mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices)
{
    ColliderShape s;
    s.type = ShapeType::Mesh;
    // The parameters are already the function's own, so moving them avoids a second copy of the
    // arrays.
    s.points = std::move(vertices);
    s.indices = std::move(indices);
    return s;
}

ColliderShape ColliderShape::convexHull(std::vector<Vec3> points)
{
    ColliderShape s;
    s.type = ShapeType::ConvexHull;
    s.points = std::move(points);
    return s;
}

} // namespace eng
