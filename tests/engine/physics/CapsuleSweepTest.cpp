/*
 * Tests the sweeps of an upright capsule against a box and a triangle. Hand-worked cases fix the
 * exact fraction, normal and point of contact, and the choice between Hit, Miss and Inside. Random
 * cases then run the same motion through Bullet's continuous convex cast, and expectAgrees decides
 * how far the two answers may differ. The random generators have fixed seeds, and the trace prints
 * the index of a failing case.
 */
#include "engine/physics/CapsuleSweep.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace eng {
namespace {

// With these sizes the capsule reaches 1 above and below its centre, and its sphere centres lie
// 0.5 above and below it. The hand-worked numbers rest on this.
constexpr float kRadius = 0.5f;
constexpr float kHalfSegment = 0.5f;

// The delta is the whole displacement, and a contact's fraction is the share of it covered at
// impact.
CapsuleMotion motion(const btVector3& center, const btVector3& delta) { return {center, kHalfSegment, kRadius, delta}; }

btTransform rotated(const btVector3& axis, float degrees, const btVector3& origin = btVector3(0, 0, 0))
{
    return btTransform(btQuaternion(axis, degrees * 3.14159265f / 180.0f), origin);
}

struct BoxCase {
    const char* name;
    btTransform box;
    btVector3 half; // without the margin
    float margin;
    btVector3 center;
    btVector3 delta;
    SweepResult result;
    // Fraction, normal and point are compared only when the expected result is Hit.
    float fraction;
    btVector3 normal;
    btVector3 point;
};

TEST(CapsuleSweep, BoxCasesWorkedByHand)
{
    // For the vertex case: the lower sphere centre is at y = 1.3, 0.3 above the corner. Moving in
    // diagonally it touches when d * d + d * d + 0.09 = 0.25, so d = sqrt 0.08, about 0.283, and
    // the fraction is (3 - 1.283) / 4, about 0.43.
    const float edgeX = 1.0f + std::sqrt(0.08f);
    const float root2 = std::sqrt(2.0f);
    const btTransform plain = btTransform::getIdentity();
    // Face: the bottom starts at 2 and meets y = 1 after 1 of 2 units, so 0.5. Edge: the sphere
    // centre is 0.3 above the edge, so it touches 0.4 beside it, at x = 1.4; (3 - 1.4) / 4 = 0.4
    // and the normal is (0.4, 0.3) / 0.5. Side: contact at x = 1.5 gives 1.5 / 4 = 0.375. The
    // touching cases overlap by 0.001, and the direction of motion alone decides between a hit at
    // 0 and a miss. In the last case the segment spans y 0.7 to 1.7 and so enters the box.
    const BoxCase cases[] = {
        // Lower sphere onto the top face, which the margin rounds out to y = 1.
        {"face", plain, btVector3(0.96f, 0.96f, 0.96f), 0.04f, btVector3(0, 3, 0), btVector3(0, -2, 0), SweepResult::Hit,
            0.5f, btVector3(0, 1, 0), btVector3(0, 1, 0)},
        // Lower sphere centre 0.3 above the top edge along z.
        {"edge", plain, btVector3(1, 1, 1), 0.0f, btVector3(3, 1.8f, 0), btVector3(-4, 0, 0), SweepResult::Hit, 0.4f,
            btVector3(0.8f, 0.6f, 0), btVector3(1, 1, 0)},
        // Against a side the middle of the segment touches, or the part of it beside the box.
        {"side", plain, btVector3(1, 1, 1), 0.0f, btVector3(3, 0.2f, 0), btVector3(-4, 0, 0), SweepResult::Hit, 0.375f,
            btVector3(1, 0, 0), btVector3(1, 0.2f, 0)},
        {"side, higher", plain, btVector3(1, 1, 1), 0.0f, btVector3(3, 1.2f, 0), btVector3(-4, 0, 0), SweepResult::Hit,
            0.375f, btVector3(1, 0, 0), btVector3(1, 1, 0)},
        {"vertex", plain, btVector3(1, 1, 1), 0.0f, btVector3(3, 1.8f, 3), btVector3(-4, 0, -4), SweepResult::Hit,
            (3.0f - edgeX) / 4.0f, btVector3(std::sqrt(0.08f), 0.3f, std::sqrt(0.08f)) / 0.5f, btVector3(1, 1, 1)},
        {"touching, moving in", plain, btVector3(1, 1, 1), 0.0f, btVector3(0, 1.999f, 0), btVector3(0, -1, 0),
            SweepResult::Hit, 0.0f, btVector3(0, 1, 0), btVector3(0, 1, 0)},
        {"touching, moving away", plain, btVector3(1, 1, 1), 0.0f, btVector3(0, 1.999f, 0), btVector3(0, 1, 0),
            SweepResult::Miss, 0, btVector3(), btVector3()},
        {"parallel just above the face", plain, btVector3(1, 1, 1), 0.0f, btVector3(-2, 2.01f, 0), btVector3(4, 0, 0),
            SweepResult::Miss, 0, btVector3(), btVector3()},
        // Rolled 45° about z: its top is an edge at y = sqrt 2.
        {"rotated box", rotated(btVector3(0, 0, 1), 45.0f), btVector3(1, 1, 1), 0.0f, btVector3(0, 4, 0),
            btVector3(0, -4, 0), SweepResult::Hit, (4.0f - root2 - 1.0f) / 4.0f, btVector3(0, 1, 0), btVector3(0, root2, 0)},
        {"rotated and moved", rotated(btVector3(0, 1, 0), 90.0f, btVector3(10, 0, 0)), btVector3(2, 1, 1), 0.0f,
            btVector3(10, 3, 1.5f), btVector3(0, -2, 0), SweepResult::Hit, 0.5f, btVector3(0, 1, 0), btVector3(10, 1, 1.5f)},
        {"miss beside", plain, btVector3(1, 1, 1), 0.0f, btVector3(3, 0, 0), btVector3(0, 0, 4), SweepResult::Miss, 0,
            btVector3(), btVector3()},
        {"stops short", plain, btVector3(1, 1, 1), 0.0f, btVector3(4, 0, 0), btVector3(-2, 0, 0), SweepResult::Miss, 0,
            btVector3(), btVector3()},
        {"segment through the box", plain, btVector3(1, 1, 1), 0.0f, btVector3(0, 1.2f, 0), btVector3(1, 0, 0),
            SweepResult::Inside, 0, btVector3(), btVector3()},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        SweepContact contact;
        ASSERT_EQ(sweepCapsuleBox(motion(c.center, c.delta), c.box, c.half, c.margin, contact), c.result);
        // The other cases hold default btVector3 values, which Bullet leaves unset, so they must
        // not be read.
        if (c.result != SweepResult::Hit) {
            continue;
        }
        EXPECT_NEAR(contact.fraction, c.fraction, 1e-4f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(contact.normal[i], c.normal[i], 1e-4f) << i;
            EXPECT_NEAR(contact.point[i], c.point[i], 1e-4f) << i;
        }
    }
}

TEST(CapsuleSweep, TriangleCasesWorkedByHand)
{
    // Flat at y = 0 over x, z in 0..4, and upright in the plane z = 0.
    const btVector3 flat[3] = {btVector3(0, 0, 0), btVector3(0, 0, 4), btVector3(4, 0, 0)};
    // In this plane the capsule's axis lies parallel to the triangle, so the slanted edge is met
    // from the side.
    const btVector3 wall[3] = {btVector3(0, 0, 0), btVector3(4, 0, 0), btVector3(0, 4, 0)};
    SweepContact contact;

    ASSERT_EQ(sweepCapsuleTriangle(motion(btVector3(1, 3, 1), btVector3(0, -4, 0)), flat, 0.0f, contact), SweepResult::Hit);
    // The bottom of the capsule starts at y = 2 and falls 4, reaching the plane halfway.
    EXPECT_NEAR(contact.fraction, 0.5f, 1e-5f);
    EXPECT_NEAR(contact.normal.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(contact.point.distance(btVector3(1, 0, 1)), 0.0f, 1e-5f);

    // From below the same triangle hits its underside, with the upper sphere.
    ASSERT_EQ(sweepCapsuleTriangle(motion(btVector3(1, -3, 1), btVector3(0, 4, 0)), flat, 0.0f, contact), SweepResult::Hit);
    EXPECT_NEAR(contact.fraction, 0.5f, 1e-5f);
    // The normal points towards the capsule, whichever way the corners are wound.
    EXPECT_NEAR(contact.normal.y(), -1.0f, 1e-5f);

    // Walking into the wall's slanted edge x + y = 4 at the lower sphere's height.
    ASSERT_EQ(sweepCapsuleTriangle(motion(btVector3(6, 2.5f, 0), btVector3(-4, 0, 0)), wall, 0.0f, contact), SweepResult::Hit);
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(contact.normal.x(), s, 1e-4f);
    EXPECT_NEAR(contact.normal.y(), s, 1e-4f);
    // The lower sphere centre (x, 2) touches the edge when x + 2 - 4 = 0.5 sqrt 2.
    EXPECT_NEAR(contact.fraction, (6.0f - (2.0f + 0.5f * std::sqrt(2.0f))) / 4.0f, 1e-4f);

    // A margin rounds the triangle out.
    ASSERT_EQ(sweepCapsuleTriangle(motion(btVector3(1, 3, 1), btVector3(0, -4, 0)), flat, 0.1f, contact), SweepResult::Hit);
    // The surface is met 0.1 earlier, after 1.9 of 4 units, and the contact point lies on the
    // rounded surface at y = 0.1, not in the triangle's plane.
    EXPECT_NEAR(contact.fraction, (2.0f - 0.1f) / 4.0f, 1e-5f);
    EXPECT_NEAR(contact.point.y(), 0.1f, 1e-5f);

    // In turn: the segment spans y -0.3 to 0.7 and crosses the plane; x + z = 10 is far beyond the
    // slanted edge at 4; the bottom slides past 0.01 above the face.
    EXPECT_EQ(sweepCapsuleTriangle(motion(btVector3(1, 0.2f, 1), btVector3(1, 0, 0)), flat, 0.0f, contact), SweepResult::Inside);
    EXPECT_EQ(sweepCapsuleTriangle(motion(btVector3(5, 3, 5), btVector3(0, -4, 0)), flat, 0.0f, contact), SweepResult::Miss);
    EXPECT_EQ(sweepCapsuleTriangle(motion(btVector3(1, 1.01f, 1), btVector3(1, 0, 1)), flat, 0.0f, contact), SweepResult::Miss);
}

// Bullet's own time-of-impact cast of the same capsule.
struct BulletCast {
    // The remaining fields are meaningful only when this is true.
    bool hit;
    float fraction;
    btVector3 normal;
    btVector3 point;
};

BulletCast bulletCast(const btConvexShape& obstacle, const btTransform& at, const CapsuleMotion& m)
{
    // Bullet takes the full distance between the sphere centres, hence twice the half segment.
    btCapsuleShape capsule(m.radius, 2.0f * m.halfSegment);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btContinuousConvexCollision cast(&capsule, &obstacle, &simplex, &depth);
    btConvexCast::CastResult result;
    result.m_allowedPenetration = 0.0f;
    const btTransform from(btQuaternion::getIdentity(), m.center);
    // Both ends have the same rotation, and the obstacle is passed the same transform twice, so
    // the capsule only translates and the obstacle stands still.
    const btTransform to(btQuaternion::getIdentity(), m.center + m.delta);
    const bool hit = cast.calcTimeOfImpact(from, to, at, at, result);
    return {hit, result.m_fraction, result.m_normal.normalized(), result.m_hitPoint};
}

// Compares an exact sweep with Bullet's cast. If both hit, distance and normal must agree; if only
// one hits, the contact must be grazing or, for Bullet, at the very end of the motion. Inside is
// not compared.
void expectAgrees(SweepResult exact, const SweepContact& contact, const BulletCast& bullet, const CapsuleMotion& m)
{
    if (exact == SweepResult::Inside) {
        return;
    }
    // Fractions are multiplied by this length, so the tolerances are distances and do not depend
    // on how long the motion is.
    const float length = m.delta.length();
    // Bullet's cast stops within a millimetre; near-grazing contacts may fall either way.
    const auto grazing = [&](const btVector3& n) { return -n.dot(m.delta) / length < 0.05f; };
    // Grazing means that less than 0.05 of the motion goes into the surface, an angle of under
    // about 3 degrees.
    if (exact == SweepResult::Hit && bullet.hit) {
        // When either side reports contact at the very start, the other may still advance a
        // little. The distance gets a wider tolerance and the normals are not compared.
        if (contact.fraction == 0.0f || bullet.fraction == 0.0f) {
            EXPECT_NEAR(contact.fraction * length, bullet.fraction * length, 0.02f);
            return;
        }
        EXPECT_NEAR(contact.fraction * length, bullet.fraction * length, 0.005f);
        if (!grazing(contact.normal)) {
            // A dot product of 0.99 allows the normals to be about 8 degrees apart.
            EXPECT_GT(contact.normal.dot(bullet.normal), 0.99f);
        }
        return;
    }
    if (exact == SweepResult::Hit) {
        EXPECT_TRUE(grazing(contact.normal)) << "only the exact sweep hits at " << contact.fraction;
    } else if (bullet.hit) {
        // A hit in the last thousandth of the path may lie just past the end for the exact sweep.
        EXPECT_TRUE(grazing(bullet.normal) || bullet.fraction > 0.999f) << "only Bullet hits at " << bullet.fraction;
    }
}

btVector3 randomVector(std::mt19937& rng, float range)
{
    std::uniform_real_distribution<float> u(-range, range);
    return btVector3(u(rng), u(rng), u(rng));
}

// From somewhere around `near` towards a point close to it, stopping short or running past.
CapsuleMotion aimedMotion(std::mt19937& rng, const btVector3& near)
{
    std::uniform_real_distribution<float> reach(0.3f, 1.5f);
    const btVector3 from = near + randomVector(rng, 4.0f);
    const btVector3 towards = near + randomVector(rng, 1.5f);
    // A reach of 0.5 stops halfway to the chosen point, and 1.5 runs half the distance beyond it.
    return motion(from, (towards - from) * reach(rng));
}

TEST(CapsuleSweep, AgreesWithBulletsCastOnRandomBoxes)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> size(0.2f, 2.0f);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const btVector3 half(size(rng), size(rng), size(rng));
        btBoxShape shape(half);
        // Every other box turned about the upright only, a quarter of them also upside down.
        btQuaternion turn(randomVector(rng, 1.0f).normalized(), angle(rng) * 3.14159265f / 180.0f);
        if (i % 2 == 0) {
            turn = btQuaternion(btVector3(0, 1, 0), angle(rng) * 3.14159265f / 180.0f);
            // The half turn about x is applied first, so the box's own y axis points down while
            // staying vertical.
            turn = i % 4 == 0 ? turn * btQuaternion(btVector3(1, 0, 0), 3.14159265f) : turn;
        }
        const btTransform at(turn, randomVector(rng, 0.5f));
        const CapsuleMotion m = aimedMotion(rng, at.getOrigin());
        SweepContact contact;
        // The shape's half extents include its margin. The sweep wants the two apart, and together
        // they describe the same box that Bullet casts against.
        const SweepResult exact = sweepCapsuleBox(m, at, shape.getHalfExtentsWithoutMargin(), shape.getMargin(), contact);
        expectAgrees(exact, contact, bulletCast(shape, at, m), m);
    }
}

TEST(CapsuleSweep, AgreesWithBulletsCastOnRandomTriangles)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const btVector3 corners[3] = {randomVector(rng, 3.0f), randomVector(rng, 3.0f), randomVector(rng, 3.0f)};
        btTriangleShape shape(corners[0], corners[1], corners[2]);
        // Matches the zero margin given to the exact sweep below, so both work on the same flat
        // triangle.
        shape.setMargin(0.0f);
        // Aims around the centroid, so that many of the motions come near the face or an edge.
        const CapsuleMotion m = aimedMotion(rng, (corners[0] + corners[1] + corners[2]) / 3.0f);
        SweepContact contact;
        const SweepResult exact = sweepCapsuleTriangle(m, corners, 0.0f, contact);
        // The corners are already in world coordinates, so the shape needs no transform of its
        // own.
        expectAgrees(exact, contact, bulletCast(shape, btTransform::getIdentity(), m), m);
    }
}

} // namespace
} // namespace eng
