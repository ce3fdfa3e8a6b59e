/*
 * Checks the geometry that buildPrimitive() produces for the box, sphere, capsule, cylinder, plane
 * and ramp. A parameterised suite takes an Expected entry per mesh and tests bounds, normals,
 * index range, winding, closedness and volume, with the round shapes also built from 16 segments.
 * Two plain tests then pin down the direction of the ramp and of the texture coordinates.
 */
#include "engine/render/PrimitiveMesh.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <map>
#include <tuple>

namespace eng::gfx {
namespace {

// Where a vertex ends up on a capsule stretched to twice its height; other meshes stay put.
Vec3 placed(const MeshVertex& v) { return v.position + Vec3(0.0f, v.capsule.y * 0.5f, 0.0f); }

// One row of the suite's table: which mesh to build, how finely, and the volume it should enclose.
struct Expected {
    Primitive primitive;
    const char* name;
    float volume; // of the shape `placed` gives
    float tolerance;
    int segments = kRoundSegments;
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& c) { return out << c.name; }


class EveryPrimitive : public ::testing::TestWithParam<Expected> {};

TEST_P(EveryPrimitive, StaysInsideTheUnitCubeWithUnitNormals)
{
    const MeshData mesh = buildPrimitive(GetParam().primitive, GetParam().segments);
    ASSERT_FALSE(mesh.vertices.empty());
    for (const MeshVertex& v : mesh.vertices) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(std::abs(v.position[axis]), 0.5f + 1e-5f);
        }
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    // An index past the end would read outside the vertex array in the volume test, which looks
    // vertices up by index.
    for (const std::uint16_t index : mesh.indices) {
        ASSERT_LT(index, mesh.vertices.size());
    }
}

// The surface is closed, wound outwards (positive volume) and has the volume of its shape.
TEST_P(EveryPrimitive, EnclosesItsVolumeWoundOutwards)
{
    const Expected& expected = GetParam();
    const MeshData mesh = buildPrimitive(expected.primitive, expected.segments);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    using Key = std::tuple<long, long, long>;
    // Corners that share a place may be separate vertices with their own normals, so edges are
    // matched by position. Rounding to steps of 1/10000 gives tiny float differences the same key;
    // 0.5 becomes 5000.
    const auto key = [](const Vec3& p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    // Counts each triangle side by its direction. On a closed, evenly wound surface the neighbour
    // runs along the shared side the other way, so both directions occur equally often.
    std::map<std::pair<Key, Key>, int> directedEdges;
    float volume = 0.0f;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 pa = placed(a);
        const Vec3 pb = placed(b);
        const Vec3 pc = placed(c);
        const Vec3 face = glm::cross(pb - pa, pc - pa);
        // The cross product points to the side from which a, b, c run anticlockwise, and the
        // vertex normals must agree with it.
        EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3 << " faces inwards";
        // Signed volume of the tetrahedron between the origin and the triangle. Over a closed
        // surface the parts outside the shape cancel, leaving the enclosed volume, positive when
        // wound outwards.
        volume += glm::dot(pa, glm::cross(pb, pc)) / 6.0f;
        ++directedEdges[{key(pa), key(pb)}];
        ++directedEdges[{key(pb), key(pc)}];
        ++directedEdges[{key(pc), key(pa)}];
    }
    for (const auto& [edge, count] : directedEdges) {
        const auto back = directedEdges.find({edge.second, edge.first});
        ASSERT_NE(back, directedEdges.end()) << "open edge";
        EXPECT_EQ(back->second, count);
    }
    EXPECT_NEAR(volume, expected.volume, expected.tolerance);
}

const float kPi = glm::pi<float>();

// With a diameter of 1 the sphere holds pi / 6, about 0.524, and the cylinder pi / 4, about 0.785;
// the stretched capsule is their sum, about 1.309. The ramp is half of the unit cube. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Meshes, EveryPrimitive,
    ::testing::Values(Expected{Primitive::Box, "Box", 1.0f, 1e-5f},
                      Expected{Primitive::Sphere, "Sphere", kPi / 6.0f, 0.01f},
                      // Stretched to height 2: a unit cylinder between two half spheres.
                      Expected{Primitive::Capsule, "Capsule", kPi / 6.0f + kPi / 4.0f, 0.02f},
                      Expected{Primitive::Cylinder, "Cylinder", kPi / 4.0f, 0.01f},
                      // Seen from both sides, so its two faces cancel out.
                      Expected{Primitive::Plane, "Plane", 0.0f, 1e-5f},
                      Expected{Primitive::Ramp, "Ramp", 0.5f, 1e-5f},
                      // The coarse round meshes lie a little inside the true shapes.
                      Expected{Primitive::Sphere, "CoarseSphere", kPi / 6.0f, 0.04f, 16},
                      Expected{Primitive::Capsule, "CoarseCapsule", kPi / 6.0f + kPi / 4.0f, 0.06f, 16},
                      Expected{Primitive::Cylinder, "CoarseCylinder", kPi / 4.0f, 0.025f, 16}),
    [](const ::testing::TestParamInfo<Expected>& p) { return std::string(p.param.name); });

TEST(PrimitiveMesh, RampRisesTowardsPlusZ)
{
    const MeshData ramp = buildPrimitive(Primitive::Ramp);
    for (const MeshVertex& v : ramp.vertices) {
        if (v.position.y > 0.49f) {
            EXPECT_GT(v.position.z, 0.49f) << "the high edge is at +z";
        }
    }
}

TEST(PrimitiveMesh, TextureVRunsAlongZOnTopFaces)
{
    for (const Primitive p : {Primitive::Box, Primitive::Plane}) {
        const MeshData mesh = buildPrimitive(p);
        for (const MeshVertex& v : mesh.vertices) {
            if (v.normal.y > 0.99f) {
                // The texture runs from 0 at position -0.5 to 1 at position 0.5 on both axes.
                EXPECT_NEAR(v.uv.y, v.position.z + 0.5f, 1e-5f);
                EXPECT_NEAR(v.uv.x, v.position.x + 0.5f, 1e-5f);
            }
        }
    }
}

} // namespace
} // namespace eng::gfx
