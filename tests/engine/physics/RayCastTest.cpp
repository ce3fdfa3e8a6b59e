/*
 * Checks exactRayTest against hits worked out by hand, against Bullet's own rayTest on random
 * scenes, and against itself when another object is tested first. RayWorld owns the shapes and
 * objects of one scene and takes the objects out of the world before freeing them. Each ray
 * carries a ClosestRayResultCallback, which filters the objects and collects the hit that the
 * checks then read. movedRays casts slightly shifted copies of a ray, and touchesNear and
 * nearAnEdge use them to accept a disagreement only close to an edge. The last test goes through
 * PhysicsWorld::raycast and its skip function instead.
 */
#include "engine/physics/RayCast.h"

#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace eng {
namespace {

// A bare collision world holding the shapes under test.
class RayWorld {
public:
    RayWorld()
        : dispatcher_(&config_)
        , world_(&dispatcher_, &broadphase_, &config_)
    {
    }
    ~RayWorld()
    {
        // world_ is declared before objects_, so it is destroyed after them, and its destructor
        // still visits the objects it holds. Taking each one out here keeps it from reading freed
        // memory.
        for (auto& o : objects_) {
            world_.removeCollisionObject(o.get());
        }
    }

    // The world and the object hold only raw pointers, so both shape and object are stored here
    // for the life of the scene. The returned pointer stays valid when objects_ grows, since the
    // unique_ptrs move and not the objects.
    btCollisionObject* add(std::unique_ptr<btCollisionShape> shape, const btTransform& pose)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(pose);
        world_.addCollisionObject(object.get());
        world_.updateSingleAabb(object.get());
        shapes_.push_back(std::move(shape));
        objects_.push_back(std::move(object));
        return objects_.back().get();
    }
    // Keeps a compound's child alive: btCompoundShape points at its children without owning them.
    void adopt(std::unique_ptr<btCollisionShape> shape) { shapes_.push_back(std::move(shape)); }

    btCollisionWorld& world() { return world_; }

private:
    // The order of declaration matters: dispatcher_ takes the address of config_, and world_ those
    // of all three members before it, so each must be built before its user and destroyed after
    // it.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

btTransform pose(const btVector3& at, const btQuaternion& turn = btQuaternion::getIdentity())
{
    return btTransform(turn, at);
}

// The scale multiplies the half extents: half (1, 1, 1) with scale (2, 1, 1) reaches from -2 to 2
// along x and from -1 to 1 along y and z.
std::unique_ptr<btCollisionShape> scaledBox(const btVector3& half, const btVector3& scale)
{
    auto box = std::make_unique<btBoxShape>(half);
    box->setMargin(0.0f);
    box->setLocalScaling(scale);
    return box;
}

// One ray against one small scene. fraction and normal are read only when hits is true, and normal
// need not have unit length, since it is normalized before the comparison.
struct Case {
    std::string name;
    std::function<void(RayWorld&)> build;
    btVector3 from;
    btVector3 to;
    bool hits;
    // The share of the way between the two ends at which the surface is met, not a distance.
    float fraction;
    btVector3 normal;
};

TEST(ExactRayTest, HandWorkedCases)
{
    const btQuaternion quarterY(btVector3(0, 1, 0), SIMD_HALF_PI);
    const btQuaternion quarterZ(btVector3(0, 0, 1), SIMD_HALF_PI);
    // The returned function runs only later, from the loop below, so it captures by value: the
    // helper's parameters are gone by then.
    const auto box = [](btVector3 half, btTransform at) {
        return [=](RayWorld& w) { w.add(std::make_unique<btBoxShape>(half), at); };
    };
    const auto sphere = [](float r, btTransform at) {
        return [=](RayWorld& w) { w.add(std::make_unique<btSphereShape>(r), at); };
    };
    const auto capsule = [](float r, float h, btTransform at) {
        return [=](RayWorld& w) { w.add(std::make_unique<btCapsuleShape>(r, h), at); };
    };
    // Fills the normal of the expected misses. A ray that starts inside a shape is one of them: it
    // must report no hit, even where it leaves through the surface.
    const btVector3 none(0, 0, 0);
    // A fraction is the distance to the surface over the ray's length. The box face at x = -1 is
    // met after 4 of 10 units, hence 0.4; turned about y at x = 10, the box shows its half extent
    // of 3, so 7 of 20 gives 0.35. The capsule's cap centres are at y = 1 and -1 and its radius is
    // 0.5, so the tip is at 1.5 and 3.5 of 10 gives 0.35. At x = 0.3 the cap lies 0.4 above its
    // centre, so 3.6 of 10 gives 0.36 and the normal is (0.3, 0.4) / 0.5.
    const std::vector<Case> cases = {
        {"box face", box({1, 2, 3}, pose({0, 0, 0})), {-5, 0, 0}, {5, 0, 0}, true, 0.4f, {-1, 0, 0}},
        {"box turned", box({1, 2, 3}, pose({10, 0, 0}, quarterY)), {0, 0, 0}, {20, 0, 0}, true, 0.35f, {-1, 0, 0}},
        {"box scaled", [](RayWorld& w) { w.add(scaledBox({1, 1, 1}, {2, 1, 1}), pose({0, 0, 0})); }, {-4, 0, 0},
            {4, 0, 0}, true, 0.25f, {-1, 0, 0}},
        {"box from above, slanted", box({1, 1, 1}, pose({0, 0, 0})), {0.5f, 3, 0}, {0.5f, -1, 1}, true, 0.5f,
            {0, 1, 0}},
        {"box from inside", box({1, 2, 3}, pose({0, 0, 0})), {0, 0, 0}, {5, 0, 0}, false, 0, none},
        {"box skimming under its top face", box({1, 2, 3}, pose({0, 0, 0})), {-5, 1.999f, 0}, {5, 1.999f, 0}, true, 0.4f,
            {-1, 0, 0}},
        {"box parallel just above a face", box({1, 2, 3}, pose({0, 0, 0})), {-5, 2.001f, 0}, {5, 2.001f, 0}, false,
            0, none},
        {"box short of the ray's end", box({1, 2, 3}, pose({0, 0, 0})), {-5, 0, 0}, {-2, 0, 0}, false, 0, none},
        {"box behind the ray", box({1, 2, 3}, pose({0, 0, 0})), {5, 0, 0}, {10, 0, 0}, false, 0, none},
        {"sphere", sphere(1, pose({0, 0, 5})), {0, 0, 0}, {0, 0, 10}, true, 0.4f, {0, 0, -1}},
        {"sphere tangent", sphere(1, pose({0, 0, 5})), {1, -5, 5}, {1, 5, 5}, true, 0.5f, {1, 0, 0}},
        {"sphere passed by", sphere(1, pose({0, 0, 5})), {1.01f, -5, 5}, {1.01f, 5, 5}, false, 0, none},
        {"sphere from inside", sphere(1, pose({0, 0, 5})), {0, 0, 5.5f}, {0, 0, 10}, false, 0, none},
        {"capsule side", capsule(0.5f, 2, pose({0, 0, 0})), {-5, 0, 0}, {5, 0, 0}, true, 0.45f, {-1, 0, 0}},
        {"capsule tip", capsule(0.5f, 2, pose({0, 0, 0})), {0, 5, 0}, {0, -5, 0}, true, 0.35f, {0, 1, 0}},
        {"capsule cap off its axis", capsule(0.5f, 2, pose({0, 0, 0})), {0.3f, 5, 0}, {0.3f, -5, 0}, true, 0.36f,
            {0.6f, 0.8f, 0}},
        {"capsule lying", capsule(0.5f, 2, pose({0, 0, 0}, quarterZ)), {5, 0, 0}, {-5, 0, 0}, true, 0.35f,
            {1, 0, 0}},
        {"capsule from inside", capsule(0.5f, 2, pose({0, 0, 0})), {0, 1.2f, 0}, {0, 5, 0}, false, 0, none},
        {"capsule missed past its tip", capsule(0.5f, 2, pose({0, 0, 0})), {-5, 1.6f, 0}, {5, 1.6f, 0}, false, 0,
            none},
        {"the closest of several",
            [&](RayWorld& w) {
                // The near faces are at x = 9, 4 and 14.5, so the closest object is neither the
                // first nor the last one added. 4 of 20 units gives 0.2.
                w.add(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), pose({10, 0, 0}));
                w.add(std::make_unique<btSphereShape>(1.0f), pose({5, 0, 0}));
                w.add(std::make_unique<btCapsuleShape>(0.5f, 1.0f), pose({15, 0, 0}));
            },
            {0, 0, 0}, {20, 0, 0}, true, 0.2f, {-1, 0, 0}},
        {"compound child turned",
            [&](RayWorld& w) {
                auto child = std::make_unique<btBoxShape>(btVector3(1, 2, 3));
                auto compound = std::make_unique<btCompoundShape>();
                compound->addChildShape(pose({0, 0, 0}), child.get());
                // Child and compound are each turned a quarter about y. Together that is a half
                // turn, so this child keeps its half extent of 3 along z, and its offset (4, 0, 0)
                // becomes (0, 0, -4). Its near face is at z = -7, 13 of 40 units along the ray,
                // hence 0.325; the other child begins only at z = -1.
                compound->addChildShape(pose({4, 0, 0}, quarterY), child.get());
                // One box serves as both children. Moving the unique_ptr leaves the box where it
                // is, so the pointers the compound took stay valid.
                w.adopt(std::move(child));
                w.add(std::move(compound), pose({0, 0, 0}, quarterY));
            },
            {0, 0, -20}, {0, 0, 20}, true, 0.325f, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayWorld w;
        c.build(w);
        btCollisionWorld::ClosestRayResultCallback ray(c.from, c.to);
        exactRayTest(w.world(), c.from, c.to, ray);
        // A mismatch ends the whole test, since the values below mean nothing without a hit.
        ASSERT_EQ(ray.hasHit(), c.hits);
        if (c.hits) {
            EXPECT_NEAR(ray.m_closestHitFraction, c.fraction, 1e-5f);
            EXPECT_NEAR(ray.m_hitNormalWorld.distance(c.normal.normalized()), 0.0f, 1e-4f);
            // Taken from the expected fraction and not the reported one, so the point is checked
            // against the hand-worked result too.
            const btVector3 point = c.from.lerp(c.to, c.fraction);
            EXPECT_NEAR(ray.m_hitPointWorld.distance(point), 0.0f, 1e-4f);
        }
    }
}

TEST(ExactRayTest, MeshesGoThroughBulletsOwnTest)
{
    RayWorld w;
    auto mesh = std::make_unique<btTriangleMesh>();
    // The two triangles form a 4 by 4 square and share the diagonal x = z, which the ray at (0.5,
    // 0.5) passes through exactly.
    mesh->addTriangle(btVector3(-2, 0, -2), btVector3(2, 0, -2), btVector3(2, 0, 2));
    mesh->addTriangle(btVector3(-2, 0, -2), btVector3(2, 0, 2), btVector3(-2, 0, 2));
    // The shape reads its triangles from mesh, so mesh must stay alive until the ray has been
    // cast. The square lies at y = 1, and a ray from y = 5 to -5 meets it after 4 of 10 units,
    // hence 0.4.
    const btCollisionObject* ground = w.add(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true), pose({0, 1, 0}));
    btCollisionWorld::ClosestRayResultCallback ray(btVector3(0.5f, 5, 0.5f), btVector3(0.5f, -5, 0.5f));
    exactRayTest(w.world(), ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    ASSERT_TRUE(ray.hasHit());
    EXPECT_EQ(ray.m_collisionObject, ground);
    EXPECT_NEAR(ray.m_closestHitFraction, 0.4f, 1e-5f);
    EXPECT_NEAR(ray.m_hitNormalWorld.normalized().y(), 1.0f, 1e-5f);
}

TEST(ExactRayTest, KeepsTheCallbacksFilter)
{
    struct SkipFirst : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        // Replaces the usual group and mask check altogether. A proxy's m_clientObject is the
        // collision object it was made for, so comparing pointers refuses exactly one object.
        bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject != skipped; }
        const void* skipped = nullptr;
    };
    RayWorld w;
    const btCollisionObject* near = w.add(std::make_unique<btSphereShape>(1.0f), pose({5, 0, 0}));
    const btCollisionObject* far = w.add(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), pose({10, 0, 0}));
    SkipFirst ray(btVector3(0, 0, 0), btVector3(20, 0, 0));
    // The sphere would be met at x = 4, a fraction of 0.2. With it refused, the box face at x = 9
    // of 20 gives 0.45.
    ray.skipped = near;
    exactRayTest(w.world(), ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    ASSERT_TRUE(ray.hasHit());
    EXPECT_EQ(ray.m_collisionObject, far);
    EXPECT_NEAR(ray.m_closestHitFraction, 0.45f, 1e-5f);
}

// The exact hits on one object of the rays parallel to from → to, moved 1.5 cm along each axis.
std::vector<btCollisionWorld::ClosestRayResultCallback> movedRays(
    btCollisionWorld& world, const btCollisionObject* object, const btVector3& from, const btVector3& to)
{
    struct Only : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        // Lets the ray see one object alone, so another one in front of it can't take the hit.
        bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject == object; }
        const void* object = nullptr;
    };
    std::vector<btCollisionWorld::ClosestRayResultCallback> rays;
    // Rounds 0 to 2 shift by +1.5 cm along x, y and z, rounds 3 to 5 by -1.5 cm: for axis 4, 4 % 3
    // = 1, so y moves by -0.015. Both ends get the same shift, which keeps direction and length.
    for (int axis = 0; axis < 6; ++axis) {
        btVector3 shift(0, 0, 0);
        shift[axis % 3] = axis < 3 ? 0.015f : -0.015f;
        Only ray(from + shift, to + shift);
        ray.object = object;
        exactRayTest(world, from + shift, to + shift, ray);
        // Copies only the base part of ray: the hit data is kept and the object filter is lost.
        // The returned callbacks are for reading, not for casting again.
        rays.push_back(ray);
    }
    return rays;
}

// Whether a ray within 1.5 cm of from → to meets the object within 5 cm of the point.
bool touchesNear(btCollisionWorld& world, const btCollisionObject* object, const btVector3& from, const btVector3& to,
    const btVector3& point)
{
    for (const auto& ray : movedRays(world, object, from, to)) {
        if (ray.hasHit() && ray.m_hitPointWorld.distance(point) < 0.05f) {
            return true;
        }
    }
    return false;
}

// Whether the rays within 1.5 cm of from → to miss the object or meet it at another face.
bool nearAnEdge(btCollisionWorld& world, const btCollisionObject* object, const btVector3& from, const btVector3& to,
    const btVector3& normal)
{
    for (const auto& ray : movedRays(world, object, from, to)) {
        // One such ray is enough. 0.99 is the cosine of about 8 degrees, so a slight turn of the
        // normal on a round surface does not count as another face.
        if (!ray.hasHit() || ray.m_hitNormalWorld.dot(normal) < 0.99f) {
            return true;
        }
    }
    return false;
}

TEST(ExactRayTest, AgreesWithBulletOnRandomRays)
{
    // The seed is fixed so that a failing ray comes back on the next run.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vec = [&](float scale) { return btVector3(unit(rng), unit(rng), unit(rng)) * scale; };
    int hits = 0;
    for (int scene = 0; scene < 40; ++scene) {
        RayWorld w;
        for (int i = 0; i < 6; ++i) {
            const btTransform at(btQuaternion(vec(1.0f).normalized(), unit(rng) * SIMD_PI), vec(6.0f));
            const float a = 0.3f + std::abs(unit(rng));
            const float b = 0.3f + std::abs(unit(rng));
            // Six objects make two boxes, two spheres, one capsule and one compound. a and b lie
            // between 0.3 and 1.3, so no shape becomes flat.
            switch (i % 4) {
            case 0: w.add(std::make_unique<btBoxShape>(btVector3(a, b, 0.3f + std::abs(unit(rng)))), at); break;
            case 1: w.add(std::make_unique<btSphereShape>(a), at); break;
            case 2: w.add(std::make_unique<btCapsuleShape>(a, 2.0f * b), at); break;
            default: {
                auto child = std::make_unique<btBoxShape>(btVector3(a, b, a));
                auto compound = std::make_unique<btCompoundShape>();
                compound->addChildShape(pose(vec(1.0f)), child.get());
                compound->addChildShape(pose(vec(1.0f), btQuaternion(btVector3(0, 1, 0), b)), child.get());
                w.adopt(std::move(child));
                w.add(std::move(compound), at);
            }
            }
        }
        for (int r = 0; r < 50; ++r) {
            // The ray starts 20 units from the origin, while no shape reaches as far as 15, so it
            // starts outside them all. It aims at the opposite point, moved by up to 5 on each
            // axis, and so crosses the scene.
            const btVector3 from = vec(1.0f).normalized() * 20.0f;
            const btVector3 to = -from + vec(5.0f);
            btCollisionWorld::ClosestRayResultCallback exact(from, to);
            btCollisionWorld::ClosestRayResultCallback bullet(from, to);
            exactRayTest(w.world(), from, to, exact);
            w.world().rayTest(from, to, bullet);
            const float length = (to - from).length();
            // Bullet's ray stops within 1 cm of a surface (its GJK tolerance): a little short, and
            // at times on an edge the exact ray passes by.
            if (bullet.hasHit() && (!exact.hasHit() || exact.m_collisionObject != bullet.m_collisionObject)) {
                // Bullet's hit is accepted if a shifted exact ray meets the same object near the
                // same point. The comparisons below are then skipped, because the two rays did not
                // hit the same thing.
                EXPECT_TRUE(touchesNear(w.world(), bullet.m_collisionObject, from, to, bullet.m_hitPointWorld));
                continue;
            }
            // What can still fail here is an exact hit where Bullet found none; the other
            // mismatches were dealt with above.
            ASSERT_EQ(exact.hasHit(), bullet.hasHit());
            if (!exact.hasHit()) {
                continue;
            }
            ++hits;
            const float cosine = std::abs(exact.m_hitNormalWorld.dot((to - from) / length));
            // How far before the exact surface Bullet stopped, measured along the ray.
            const float shortBy = (exact.m_closestHitFraction - bullet.m_closestHitFraction) * length;
            EXPECT_GT(shortBy, -1e-3f);
            // A gap square to the surface grows by 1 / cosine along the ray: 0.011 head on, 0.022
            // at a cosine of 0.5. The lower limit of 0.05 caps the allowance at 0.22 for grazing
            // rays.
            EXPECT_LT(shortBy, 0.011f / std::max(cosine, 0.05f));
            if (exact.m_hitNormalWorld.dot(bullet.m_hitNormalWorld.normalized()) < 0.99f) {
                EXPECT_TRUE(nearAnEdge(w.world(), exact.m_collisionObject, from, to, exact.m_hitNormalWorld));
            }
        }
    }
    // Of the 2000 rays, more than 300 must reach the comparisons, or the test could pass having
    // compared next to nothing.
    EXPECT_GT(hits, 300);
}

// Any object tested first, or none, leaves the hit of the candidates tested in their order.
TEST(ExactRayTest, TheObjectTestedFirstChangesNoHit)
{
    const btQuaternion tilt(btVector3(1, 0, 1).normalized(), 0.2f);
    RayWorld w;
    // Ground and roads on it, two of them overlapping with the same top, a compound of two such
    // pieces, a ramp, round shapes and a mesh: ties and near ties between objects.
    w.add(std::make_unique<btBoxShape>(btVector3(8, 1, 8)), pose({0, -1, 0}));
    // This road covers x from -4 to 0 and the next one -3 to 1, both with their top at y = 0.2.
    // Between -3 and 0 a ray straight down meets both at the same fraction, so the order of
    // testing could decide which is reported.
    w.add(std::make_unique<btBoxShape>(btVector3(2, 0.1f, 6)), pose({-2, 0.1f, 0}));
    w.add(std::make_unique<btBoxShape>(btVector3(2, 0.1f, 6)), pose({-1, 0.1f, 0}));
    auto piece = std::make_unique<btBoxShape>(btVector3(1, 0.1f, 2));
    auto pieces = std::make_unique<btCompoundShape>();
    pieces->addChildShape(pose({0, 0, 0}), piece.get());
    pieces->addChildShape(pose({0.5f, 0, 1}), piece.get());
    w.adopt(std::move(piece));
    w.add(std::move(pieces), pose({2, 0.1f, -3}));
    w.add(std::make_unique<btBoxShape>(btVector3(1.5f, 0.2f, 2)), pose({3, 0.3f, 3}, tilt));
    w.add(std::make_unique<btSphereShape>(0.8f), pose({-5, 0, 5}));
    w.add(std::make_unique<btCapsuleShape>(0.4f, 2.0f), pose({5, 0.2f, -5}, tilt));
    auto mesh = std::make_unique<btTriangleMesh>();
    mesh->addTriangle(btVector3(-1, 0, -1), btVector3(1, 0, -1), btVector3(1, 0, 1));
    mesh->addTriangle(btVector3(-1, 0, -1), btVector3(1, 0, 1), btVector3(-1, 0, 1));
    w.add(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true), pose({-5, 0.2f, -5}));
    // The rays stay within 8 units of the origin in x and z, so none can reach this sphere.
    const btCollisionObject* elsewhere = w.add(std::make_unique<btSphereShape>(1.0f), pose({50, 0, 50}));

    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    // The first 300 rays form 30 columns 0.5 apart in x and 10 rows 0.7 apart in z: ray 31 has 31
    // % 30 = 1 and 31 / 30 = 1, so it starts at x = -6.5, z = -6.3. The step of 0.5 lands on the
    // road edges at x = -4, -3, 0 and 1.
    for (int r = 0; r < 600; ++r) {
        // Straight down rays on a grid through the seams, then slanted random ones.
        const btVector3 from = r < 300
            ? btVector3(-7.0f + 0.5f * static_cast<float>(r % 30), 2.0f, -7.0f + static_cast<float>(r / 30) * 0.7f)
            : btVector3(unit(rng) * 7.0f, 1.0f + std::abs(unit(rng)), unit(rng) * 7.0f);
        const btVector3 to = r < 300 ? from - btVector3(0, 3, 0) : from + btVector3(unit(rng), -3.0f, unit(rng));
        // The box around the segment, taken per component because a slanted ray may run either way
        // along x and z.
        btVector3 lo = from;
        btVector3 hi = from;
        lo.setMin(to);
        hi.setMax(to);
        btCollisionWorld::ClosestRayResultCallback filter(from, to);
        std::vector<btCollisionObject*> candidates;
        gatherRayCandidates(w.world(), lo, hi, filter, candidates);
        btCollisionWorld::ClosestRayResultCallback inOrder(from, to);
        exactRayTest(candidates, from, to, inOrder);
        hits += inOrder.hasHit() ? 1 : 0;
        // The gathered order is the order Bullet's ray walk meets them in: the same hit, ties included.
        btCollisionWorld::ClosestRayResultCallback walked(from, to);
        exactRayTest(w.world(), from, to, walked);
        // The object is compared as well as the fraction, since on a tie the fraction alone would
        // not show that another object won.
        ASSERT_EQ(walked.m_collisionObject, inOrder.m_collisionObject) << "ray " << r;
        EXPECT_EQ(walked.m_closestHitFraction, inOrder.m_closestHitFraction) << "ray " << r;
        EXPECT_EQ(walked.m_hitNormalWorld, inOrder.m_hitNormalWorld) << "ray " << r;
        std::vector<const btCollisionObject*> firsts(candidates.begin(), candidates.end());
        // After each candidate has had its turn as the first, null stands for no first object, and
        // elsewhere for one that is not on the ray's way.
        firsts.push_back(nullptr);
        firsts.push_back(elsewhere);
        for (const btCollisionObject* first : firsts) {
            SCOPED_TRACE(testing::Message() << "ray " << r << " first " << first);
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            exactRayTest(candidates, from, to, ray, first);
            ASSERT_EQ(ray.m_collisionObject, inOrder.m_collisionObject);
            // Compared without a tolerance: testing another object first may not change a value
            // even slightly.
            EXPECT_EQ(ray.m_closestHitFraction, inOrder.m_closestHitFraction);
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(ray.m_hitNormalWorld[axis], inOrder.m_hitNormalWorld[axis]);
                EXPECT_EQ(ray.m_hitPointWorld[axis], inOrder.m_hitPointWorld[axis]);
            }
        }
    }
    EXPECT_GT(hits, 500);
}

TEST(ExactRayTest, WorldRaySkipsTheBodiesItIsAskedTo)
{
    PhysicsWorld world;
    BodySettings s = defaultBodySettings();
    // The box measures 2 in full, so its near face is 1 before its centre: at x = 4 for the first
    // body and x = 9 for the second.
    s.shape = ColliderShape::box(Vec3(2.0f));
    s.position = Vec3(5.0f, 0.0f, 0.0f);
    s.userValue = 7;
    world.createBody(s);
    s.position = Vec3(10.0f, 0.0f, 0.0f);
    s.userValue = 8;
    world.createBody(s);
    // True means the body is passed over. With body 7 skipped the answer is body 8 at distance 9,
    // not 4.
    const auto own = [](uint64_t user) { return user == 7; };
    const auto hit = world.raycast(Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), 20.0f, kDefaultQueryMask,
        QueryTriggers::Ignore, own);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userValue, 8u);
    EXPECT_NEAR(hit->distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-5f);
}

} // namespace
} // namespace eng
