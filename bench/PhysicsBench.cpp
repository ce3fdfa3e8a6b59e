/*
 * Times a physics step of the engine's world and of bare Bullet on matching scenes of 60 dynamic
 * bodies above a ground box. Both scenes take their positions from spawnPoint() and run the same
 * warm-up before any timing. Two benchmarks time each world alone, and the third alternates them
 * to get a ratio.
 */
#include "engine/physics/PhysicsWorld.h"

#include "bench/StepRatio.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBodies = 60;
// At 1/60 s a step this is 2 s of simulated time, in which the bodies fall onto the ground.
constexpr int kWarmUpSteps = 120;

// Twenty columns of three, boxes and spheres alternating, dropped onto a ground box.
eng::Vec3 spawnPoint(int i)
{
    // Columns stand in rows of five, 1 apart. Body 17 is in column 5 at level 2, so it starts at
    // (-2, 1.5, -0.5). Bodies are 0.5 across and levels 0.6 apart, which leaves gaps of 0.1 at the
    // start.
    const int column = i / 3;
    return eng::Vec3(static_cast<float>(column % 5) - 2.0f, 0.3f + 0.6f * static_cast<float>(i % 3),
        static_cast<float>(column / 5) - 1.5f);
}

std::unique_ptr<eng::PhysicsWorld> engineWorld()
{
    eng::PhysicsSettings settings = eng::defaultPhysicsSettings();
    // Resting bodies that fell asleep would drop out of the work being measured. The Bullet scene
    // disables deactivation for the same effect.
    settings.allowSleep = false;
    auto world = std::make_unique<eng::PhysicsWorld>(settings);
    eng::BodySettings ground = eng::defaultBodySettings();
    ground.shape = eng::ColliderShape::box(eng::Vec3(40.0f, 1.0f, 40.0f));
    // The box is 1 high, so its top face lies at y = 0.
    ground.position = eng::Vec3(0.0f, -0.5f, 0.0f);
    world->createBody(ground);
    for (int i = 0; i < kBodies; ++i) {
        eng::BodySettings s = eng::defaultBodySettings();
        s.shape = i % 2 ? eng::ColliderShape::sphere(0.25f) : eng::ColliderShape::box(eng::Vec3(0.5f));
        s.motion = eng::MotionType::Dynamic;
        s.position = spawnPoint(i);
        s.userValue = static_cast<uint64_t>(i);
        world->createBody(s);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) {
        world->step(kDt);
    }
    return world;
}

// The same scene built on Bullet alone.
struct BulletScene {
    // Bullet's boxes take half extents, so 20 x 0.5 x 20 here is the same ground as the 40 x 1 x
    // 40 in engineWorld().
    BulletScene()
        : dispatcher(&config)
        , world(&dispatcher, &broadphase, &solver, &config)
        , groundShape(btVector3(20.0f, 0.5f, 20.0f))
        , boxShape(btVector3(0.25f, 0.25f, 0.25f))
        , sphereShape(0.25f)
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // A mass of 0 makes the body static in Bullet.
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0f, nullptr, &groundShape);
        groundInfo.m_startWorldTransform.setOrigin(btVector3(0.0f, -0.5f, 0.0f));
        bodies.push_back(std::make_unique<btRigidBody>(groundInfo));
        world.addRigidBody(bodies.back().get());
        for (int i = 0; i < kBodies; ++i) {
            btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&sphereShape) : &boxShape;
            btVector3 inertia;
            // Bullet does not work out a body's inertia from its shape by itself; left at zero,
            // the body would not turn.
            shape->calculateLocalInertia(1.0f, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
            const eng::Vec3 p = spawnPoint(i);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            info.m_angularDamping = 0.05f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
        }
        for (int i = 0; i < kWarmUpSteps; ++i) {
            // With 0 substeps Bullet takes exactly one step of the given length, instead of
            // dividing the time into its own fixed steps.
            world.stepSimulation(kDt, 0);
        }
    }
    // bodies is declared last and so destroyed before the world, which must not be left holding
    // pointers to freed bodies.
    ~BulletScene()
    {
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
    }

    // The order of these members matters: the world keeps pointers to the four above it, so they
    // must be created before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btBoxShape boxShape;
    btSphereShape sphereShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_PhysicsWorldStep(benchmark::State& state)
{
    const auto world = engineWorld();
    for (auto _ : state) {
        world->step(kDt);
        // Stops the compiler from dropping the read of the step's events as unused.
        benchmark::DoNotOptimize(world->events().data());
    }
    state.counters["events"] = static_cast<double>(world->events().size());
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

void BM_BulletStep(benchmark::State& state)
{
    BulletScene scene;
    for (auto _ : state) {
        scene.world.stepSimulation(kDt, 0);
    }
}
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond);

// Both worlds stepped in turn, so that both see the same machine load.
void BM_PhysicsStepRatio(benchmark::State& state)
{
    const auto world = engineWorld();
    BulletScene scene;
    bench::measureStepRatio(state, "physics step ratio", [&] { world->step(kDt); }, [&] { scene.world.stepSimulation(kDt, 0); });
}
// With a fixed count the library makes no trial runs, so the ratio is not also printed for short,
// noisy ones.
BENCHMARK(BM_PhysicsStepRatio)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace
