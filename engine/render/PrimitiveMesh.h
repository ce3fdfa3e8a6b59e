#pragma once
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

#include <cstdint>
#include <vector>

namespace eng::gfx {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    // Capsule vertices: x is 1, y is +1 on the top half and -1 on the bottom half; others are 0.
    Vec2 capsule;
};

// Triangles wound clockwise when seen from the side their normals face.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// Segments round the axis of a sphere, capsule or cylinder as drawn on screen; a sphere has half as
// many rings from pole to pole.
constexpr int kRoundSegments = 32;

// Geometry of a unit primitive, round ones with `segments` round their axis (a multiple of 4).
// Texture v runs along z on every face that spans z, and up the side of round shapes; u runs across.
MeshData buildPrimitive(Primitive primitive, int segments = kRoundSegments);

} // namespace eng::gfx
