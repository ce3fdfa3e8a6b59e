/*
 * Builds the triangle meshes of the unit primitives in memory. buildPrimitive settles the segment
 * count and picks a shape function, which pushes vertices and triangles into a MeshBuilder and
 * returns its data. The builder takes the winding from the vertex normals, so a shape needs
 * correct normals but may list a triangle's corners either way round. A capsule is stored as two
 * halves of one sphere, with a direction in each vertex by which the shader moves them apart.
 */
#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace eng::gfx {
namespace {

class MeshBuilder {
public:
    // Returns the index by which triangles refer to the vertex. Indices have 16 bits, so a mesh
    // may hold at most 65536 vertices before they wrap.
    std::uint16_t vertex(const Vec3& position, const Vec3& normal, const Vec2& uv, const Vec2& capsule = Vec2(0.0f))
    {
        data_.vertices.push_back({position, normal, uv, capsule});
        return static_cast<std::uint16_t>(data_.vertices.size() - 1);
    }

    // Adds a triangle wound clockwise as seen from the side its vertex normals face; capsule
    // vertices are judged where a stretched capsule puts them.
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c)
    {
        const MeshVertex& va = data_.vertices[a];
        const MeshVertex& vb = data_.vertices[b];
        const MeshVertex& vc = data_.vertices[c];
        const Vec3 pa = stretched(va);
        // Both equators of a capsule's straight middle are stored at the same place, so without
        // stretching its triangles would have no area and be dropped.
        const Vec3 face = glm::cross(stretched(vb) - pa, stretched(vc) - pa);
        // At a sphere's pole a whole ring falls on one point, give or take rounding, so one
        // triangle of each quad there collapses and is left out.
        if (glm::dot(face, face) < 1e-12f) {
            return;
        }
        const Vec3 normal = va.normal + vb.normal + vc.normal;
        // Only the sign matters, so the summed normals need no averaging. After the swap, the
        // cross product of the stored order points the same way as the normals.
        if (glm::dot(face, normal) < 0.0f) {
            std::swap(b, c);
        }
        data_.indices.insert(data_.indices.end(), {a, b, c});
    }

    // The corners must follow one another round the outline, since the cut runs from a to c. Each
    // half is tested alone, so a quad with one collapsed half still yields the other.
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
    {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // A flat face from four corners in order around it, with uvs (0,0), (1,0), (1,1), (0,1).
    void face(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& normal)
    {
        quad(vertex(p0, normal, {0.0f, 0.0f}), vertex(p1, normal, {1.0f, 0.0f}), vertex(p2, normal, {1.0f, 1.0f}),
             vertex(p3, normal, {0.0f, 1.0f}));
    }

    MeshData take() { return std::move(data_); }

private:
    static Vec3 stretched(const MeshVertex& v) { return v.position + Vec3(0.0f, v.capsule.y, 0.0f); }

    MeshData data_;
};

// Longitude 0 points along +z and a quarter turn along +x; latitude runs from -pi/2 at the bottom
// pole to pi/2 at the top.
Vec3 onSphere(float longitude, float latitude)
{
    return {std::cos(latitude) * std::sin(longitude), std::sin(latitude), std::cos(latitude) * std::cos(longitude)};
}

MeshData buildBox()
{
    MeshBuilder b;
    const float h = 0.5f;
    // u then v along each face: +-x faces y then z, +-y faces x then z, +-z faces x then y.
    b.face({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    b.face({-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}, {-1, 0, 0});
    b.face({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    b.face({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    b.face({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    b.face({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
    return b.take();
}

// Rings of a sphere of radius 0.5 from latitude `from` to `to` (radians), with v mapped to vFrom ... vTo.
void sphereBand(MeshBuilder& b, int segments, float from, float to, int rings, float vFrom, float vTo,
                const Vec2& capsule)
{
    const float pi = glm::pi<float>();
    std::uint16_t first = 0;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float latitude = from + (to - from) * t;
        // One column more than there are segments: the last lies where the first does but has u =
        // 1 instead of 0, so the texture doesn't run backwards over the closing segment.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n = onSphere(u * 2.0f * pi, latitude);
            const std::uint16_t index = b.vertex(n * 0.5f, n, {u, vFrom + (vTo - vFrom) * t}, capsule);
            // The builder may already hold vertices, as it does for a capsule's upper half, so the
            // grid below counts from here. With 32 segments, row 1 starts at first + 33.
            if (r == 0 && s == 0) {
                first = index;
            }
        }
    }
    const int stride = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto at = [&](int rr, int ss) { return static_cast<std::uint16_t>(first + rr * stride + ss); };
            b.quad(at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
        }
    }
}

MeshData buildSphere(int segments)
{
    MeshBuilder b;
    const float halfPi = glm::half_pi<float>();
    sphereBand(b, segments, -halfPi, halfPi, segments / 2, 0.0f, 1.0f, Vec2(0.0f));
    return b.take();
}

MeshData buildCapsule(int segments)
{
    MeshBuilder b;
    const float halfPi = glm::half_pi<float>();
    const int rings = segments / 4;
    sphereBand(b, segments, -halfPi, 0.0f, rings, 0.0f, 0.25f, {1.0f, -1.0f});
    sphereBand(b, segments, 0.0f, halfPi, rings, 0.75f, 1.0f, {1.0f, 1.0f});
    // The straight middle joins the two equators, which the shader moves apart.
    const float pi = glm::pi<float>();
    for (int s = 0; s < segments; ++s) {
        const float u0 = static_cast<float>(s) / static_cast<float>(segments);
        const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vec3 n0 = onSphere(u0 * 2.0f * pi, 0.0f);
        const Vec3 n1 = onSphere(u1 * 2.0f * pi, 0.0f);
        const std::uint16_t a = b.vertex(n0 * 0.5f, n0, {u0, 0.25f}, {1.0f, -1.0f});
        const std::uint16_t c = b.vertex(n1 * 0.5f, n1, {u1, 0.25f}, {1.0f, -1.0f});
        const std::uint16_t d = b.vertex(n1 * 0.5f, n1, {u1, 0.75f}, {1.0f, 1.0f});
        const std::uint16_t e = b.vertex(n0 * 0.5f, n0, {u0, 0.75f}, {1.0f, 1.0f});
        b.quad(a, c, d, e);
    }
    return b.take();
}

MeshData buildCylinder(int segments)
{
    MeshBuilder b;
    const float pi = glm::pi<float>();
    std::uint16_t first = 0;
    for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 n = onSphere(u * 2.0f * pi, 0.0f);
        // Bottom and top vertices alternate, so the bottom of column s is first + 2s and its top
        // is the next index.
        const std::uint16_t index = b.vertex(n * 0.5f + Vec3(0.0f, -0.5f, 0.0f), n, {u, 0.0f});
        b.vertex(n * 0.5f + Vec3(0.0f, 0.5f, 0.0f), n, {u, 1.0f});
        if (s == 0) {
            first = index;
        }
    }
    for (int s = 0; s < segments; ++s) {
        const auto bottom = [&](int ss) { return static_cast<std::uint16_t>(first + ss * 2); };
        b.quad(bottom(s), bottom(s + 1), static_cast<std::uint16_t>(bottom(s + 1) + 1),
               static_cast<std::uint16_t>(bottom(s) + 1));
    }
    // The caps need vertices of their own because their normals point along y, not outwards as on
    // the side. Both go round the same way, and triangle() reverses the winding of one.
    for (const float y : {-0.5f, 0.5f}) {
        const Vec3 n(0.0f, y * 2.0f, 0.0f);
        const std::uint16_t centre = b.vertex({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
        std::uint16_t previous = 0;
        for (int s = 0; s <= segments; ++s) {
            const Vec3 p = onSphere(static_cast<float>(s) / static_cast<float>(segments) * 2.0f * pi, 0.0f) * 0.5f;
            const std::uint16_t index = b.vertex({p.x, y, p.z}, n, {p.x + 0.5f, p.z + 0.5f});
            if (s > 0) {
                b.triangle(centre, previous, index);
            }
            previous = index;
        }
    }
    return b.take();
}

MeshData buildPlane()
{
    MeshBuilder b;
    const float h = 0.5f;
    b.face({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0});
    b.face({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, -1, 0});
    return b.take();
}

MeshData buildRamp()
{
    MeshBuilder b;
    const float h = 0.5f;
    // The slope climbs from the bottom edge at -z to the top edge at +z. There is no face at -z,
    // where the height is zero.
    const Vec3 slope = glm::normalize(Vec3(0.0f, 1.0f, -1.0f));
    b.face({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slope);
    b.face({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    b.face({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    for (const float x : {-h, h}) {
        const Vec3 n(x * 2.0f, 0.0f, 0.0f);
        b.triangle(b.vertex({x, -h, -h}, n, {0.0f, 0.0f}), b.vertex({x, -h, h}, n, {0.0f, 1.0f}),
                   b.vertex({x, h, h}, n, {1.0f, 1.0f}));
    }
    return b.take();
}

} // namespace

MeshData buildPrimitive(Primitive primitive, int segments)
{
    // Rounds down to a multiple of 4 but never below 4: 30 becomes 28 and 3 becomes 4. The ring
    // counts, a half or a quarter of this, are then whole and at least 1, and sphereBand divides
    // by them.
    segments = std::max(segments / 4 * 4, 4);
    switch (primitive) {
    case Primitive::Box:
        return buildBox();
    case Primitive::Sphere:
        return buildSphere(segments);
    case Primitive::Capsule:
        return buildCapsule(segments);
    case Primitive::Cylinder:
        return buildCylinder(segments);
    case Primitive::Plane:
        return buildPlane();
    case Primitive::Ramp:
        return buildRamp();
    }
    return buildBox();
}

} // namespace eng::gfx
