#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace eng {

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh, ConvexHull };

// Geometry of a collider in its own frame, centred on the collider's centre.
struct ColliderShape {
    ShapeType type = ShapeType::Box;
    Vec3 size{1.0f};                // box: full edge lengths
    float radius = 0.5f;            // sphere and capsule
    float height = 2.0f;            // capsule: tip to tip along y, caps included
    std::vector<Vec3> points;       // mesh vertices or hull points
    std::vector<uint32_t> indices;  // mesh: three per triangle

    static ColliderShape box(const Vec3& size);
    static ColliderShape sphere(float radius);
    static ColliderShape capsule(float radius, float height);
    // Static or kinematic bodies only.
    static ColliderShape mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    static ColliderShape convexHull(std::vector<Vec3> points);
};

} // namespace eng
