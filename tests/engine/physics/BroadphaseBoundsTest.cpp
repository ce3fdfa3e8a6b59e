#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Bullet's own world holding the same objects as a PhysicsWorld, each with the same shape, pose,
// flags and filters.
struct PlainBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit PlainBullet(btDiscreteDynamicsWorld& from)
    {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < from.getNumCollisionObjects(); ++i) {
            const btCollisionObject* o = from.getCollisionObjectArray()[i];
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, const_cast<btCollisionShape*>(o->getCollisionShape()));
            info.m_startWorldTransform = o->getWorldTransform();
            auto body = std::make_unique<btRigidBody>(info);
            body->setCollisionFlags(o->getCollisionFlags());
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            world.addRigidBody(body.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
            body->forceActivationState(o->getActivationState());
            bodies.push_back(std::move(body));
        }
    }

    ~PlainBullet()
    {
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
    }

    void follow(btDiscreteDynamicsWorld& from, int index)
    {
        bodies[index]->setWorldTransform(from.getCollisionObjectArray()[index]->getWorldTransform());
        world.updateSingleAabb(bodies[index].get());
    }
};

// Where each proxy sits: its stage, its place in that stage's list, its box and its tree.
struct ProxyState {
    int stage;
    int place;
    btVector3 min;
    btVector3 max;
    bool operator==(const ProxyState& o) const
    {
        return stage == o.stage && place == o.place && min == o.min && max == o.max;
    }
};

std::vector<ProxyState> proxies(btDiscreteDynamicsWorld& world)
{
    auto& broadphase = static_cast<btDbvtBroadphase&>(*world.getBroadphase());
    std::vector<ProxyState> out;
    for (int i = 0; i < world.getNumCollisionObjects(); ++i) {
        auto* proxy = static_cast<btDbvtProxy*>(world.getCollisionObjectArray()[i]->getBroadphaseHandle());
        int place = 0;
        for (btDbvtProxy* p = broadphase.m_stageRoots[proxy->stage]; p && p != proxy; p = p->links[1]) {
            ++place;
        }
        out.push_back({proxy->stage, place, proxy->m_aabbMin, proxy->m_aabbMax});
    }
    return out;
}

void expectSameBroadphase(btDiscreteDynamicsWorld& ours, btDiscreteDynamicsWorld& plain)
{
    auto& a = static_cast<btDbvtBroadphase&>(*ours.getBroadphase());
    auto& b = static_cast<btDbvtBroadphase&>(*plain.getBroadphase());
    EXPECT_EQ(a.m_stageCurrent, b.m_stageCurrent);
    EXPECT_EQ(a.m_updates_call, b.m_updates_call);
    EXPECT_EQ(a.m_updates_done, b.m_updates_done);
    EXPECT_EQ(a.m_sets[0].m_leaves, b.m_sets[0].m_leaves);
    EXPECT_EQ(a.m_sets[1].m_leaves, b.m_sets[1].m_leaves);
    const auto x = proxies(ours);
    const auto y = proxies(plain);
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_TRUE(x[i] == y[i]) << "object " << i << ": stage " << x[i].stage << " place " << x[i].place
                                  << " against stage " << y[i].stage << " place " << y[i].place;
    }
}

BodySettings box(MotionType motion, const Vec3& position)
{
    BodySettings s = defaultBodySettings();
    s.motion = motion;
    s.position = position;
    return s;
}

// Still, nudged, moved and teleported kinematic bodies among static ones: after every step the
// broadphase holds each proxy in the stage, list place and box that Bullet's own world gives them,
// so the fixed tree is filled in the same order and pairs are found in the same order.
TEST(BroadphaseBounds, StepsKeepBulletsOwnStagesAndBoxes)
{
    PhysicsWorld world;
    world.createBody(box(MotionType::Static, Vec3(0.0f, -1.0f, 0.0f)));
    const BodyId still = world.createBody(box(MotionType::Kinematic, Vec3(3.0f, 0.0f, 0.0f)));
    world.createBody(box(MotionType::Static, Vec3(-3.0f, -1.0f, 0.0f)));
    BodySettings turned = box(MotionType::Kinematic, Vec3(6.0f, 0.0f, 0.0f));
    turned.shapeRotation = angleAxis(0.5f, Vec3(0.0f, 1.0f, 0.0f));
    const BodyId compound = world.createBody(turned);
    const BodyId mover = world.createBody(box(MotionType::Kinematic, Vec3(9.0f, 0.0f, 0.0f)));
    btDiscreteDynamicsWorld& ours = world.bullet();
    PlainBullet plain(ours);
    expectSameBroadphase(ours, plain.world);

    const auto moveTo = [&](BodyId id, int index, const Vec3& p) {
        world.setPose(id, p, identityQuat());
        plain.follow(ours, index);
    };
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        if (i >= 10 && i < 20) {
            moveTo(mover, 4, Vec3(9.0f + 0.2f * static_cast<float>(i - 9), 0.0f, 0.0f));  // leaves its box
        }
        if (i >= 20 && i < 25) {
            moveTo(mover, 4, Vec3(11.0f + 0.001f * static_cast<float>(i - 19), 0.0f, 0.0f));  // within it
        }
        if (i == 26) {
            moveTo(compound, 3, Vec3(60.0f, 5.0f, 0.0f));
            moveTo(still, 1, Vec3(3.0f, 0.0f, 0.0f));  // to where it is
        }
        world.step(kDt);
        plain.world.stepSimulation(kDt, 0);
        expectSameBroadphase(ours, plain.world);
    }
}

// A kinematic body that stood still while its box was skipped is moved: rays find it at its new
// place in the step after and no longer at the old one.
TEST(BroadphaseBounds, StillKinematicBodyIsFoundWhereItIsMoved)
{
    PhysicsWorld world;
    const BodyId body = world.createBody(box(MotionType::Kinematic, Vec3(0.0f, 0.0f, 0.0f)));
    for (int i = 0; i < 10; ++i) {
        world.step(kDt);
    }
    world.setPose(body, Vec3(20.0f, 0.0f, 0.0f), identityQuat());
    world.step(kDt);
    const auto there = world.raycast(Vec3(20.0f, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f));
    ASSERT_TRUE(there);
    EXPECT_EQ(there->body, body);
    EXPECT_NEAR(there->distance, 9.5f, 1e-4f);
    EXPECT_FALSE(world.raycast(Vec3(0.0f, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f)));
}

} // namespace
} // namespace eng
