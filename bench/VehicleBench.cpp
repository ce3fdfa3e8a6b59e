/*
 * Builds one driving scene twice, once through the engine and once directly on Bullet, so that the
 * cost the engine adds to a physics step can be measured as a ratio. The constants and the spawn
 * tables at the top feed both scenes, and a change to a size, mass or input written out in only
 * one of them makes the comparison uneven. Each constructor fills its world and runs the same
 * warm-up through its own step(), and the benchmark then hands both step() methods to
 * measureStepRatio.
 */
#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleWheel.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include "bench/StepRatio.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Both scenes advance by exactly this much per step; the warm-up's 100 steps come to 2 simulated
// seconds.
constexpr float kDt = 0.02f;
constexpr int kBodies = 60;
constexpr int kVehicles = 4;
constexpr int kWarmUpSteps = 100;
constexpr float kMass = 1000.0f;
constexpr float kThrottle = 0.5f;
constexpr float kSteer = 0.5f;

// Stacks three high on a grid five wide and four deep, 1 m apart. Body 37 is in column 12, so it
// starts at x = 2 - 2 = 0, y = 0.3 + 0.6 = 0.9 and z = 2 - 1.5 = 0.5. Half a metre across, the
// bodies start clear of each other and 0.05 m above the floor.
eng::Vec3 spawnPoint(int i)
{
    const int column = i / 3;
    return eng::Vec3(static_cast<float>(column % 5) - 2.0f, 0.3f + 0.6f * static_cast<float>(i % 3),
        static_cast<float>(column / 5) - 1.5f);
}

// The cars start at x = -40, -14, 12 and 38, within the floor's 60 m either way and 26 m apart.
eng::Vec3 carPoint(int i) { return eng::Vec3(-40.0f + 26.0f * static_cast<float>(i), 0.68f, 30.0f); }

// The front pair comes first: both scenes steer the wheels with an index below 2, so the order
// matters.
const eng::Vec3 kWheels[4] = {{-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
const eng::Vec3 kChassis(1.8f, 0.6f, 4.2f);
const eng::Vec3 kCabin(1.6f, 0.5f, 2.2f);
const eng::Vec3 kCabinAt(0.0f, 0.55f, -0.3f);
// Relative to the car's origin. The engine is given it as it is, while the Bullet scene has to
// shift its shapes and wheels by it.
const eng::Vec3 kCentreOfMass(0.0f, -0.25f, 0.0f);

// The engine's scene: a floor, sixty boxes and spheres, four cars (chassis and cabin, a trigger
// volume, four wheels) driving circles.
struct EngineScene {
    EngineScene()
    {
        eng::registerEngineTypes();
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vehicle-bench-XXXXXX";
        dir = mkdtemp(pattern);
        eng::EngineSettings settings = eng::defaultEngineSettings();
        settings.dataDir = dir;
        settings.echoLog = false;
        engine = std::make_unique<eng::Engine>(settings);
        eng::PhysicsSettings ps = eng::defaultPhysicsSettings();
        // Resting bodies must keep costing time; DISABLE_DEACTIVATION does the same in the Bullet
        // scene.
        ps.allowSleep = false;
        engine->addSystem(std::make_unique<eng::Physics>(ps));
        physics = &engine->system<eng::Physics>();

        eng::Object& floor = engine->createObject("Floor");
        // Centred half its thickness down, so the floor's top is at y = 0.
        floor.setPosition(eng::Vec3(0.0f, -0.5f, 0.0f));
        floor.addComponent<eng::BoxCollider>().size = eng::Vec3(120.0f, 1.0f, 120.0f);
        for (int i = 0; i < kBodies; ++i) {
            eng::Object& o = engine->createObject("Body");
            o.setPosition(spawnPoint(i));
            if (i % 2) {
                o.addComponent<eng::SphereCollider>().radius = 0.25f;
            } else {
                o.addComponent<eng::BoxCollider>().size = eng::Vec3(0.5f);
            }
            o.addComponent<eng::Rigidbody>();
        }
        for (int i = 0; i < kVehicles; ++i) {
            eng::Object& car = engine->createObject("Car");
            car.setPosition(carPoint(i));
            auto& rb = car.addComponent<eng::Rigidbody>();
            rb.mass = kMass;
            rb.setCenterOfMass(kCentreOfMass);
            auto child = [&](const char* name, const eng::Vec3& at) -> eng::Object& {
                eng::Object& o = engine->scene().createObject(name, &car);
                o.setLocalPosition(at);
                return o;
            };
            child("Chassis", eng::Vec3(0.0f)).addComponent<eng::BoxCollider>().size = kChassis;
            child("Cabin", kCabinAt).addComponent<eng::BoxCollider>().size = kCabin;
            auto& seat = child("sitcar", eng::Vec3(0.0f, 0.3f, 0.0f)).addComponent<eng::BoxCollider>();
            seat.isTrigger = true;
            seat.size = eng::Vec3(3.2f, 2.0f, 5.0f);
            for (int w = 0; w < 4; ++w) {
                auto& wheel = child("Wheel", kWheels[w]).addComponent<eng::VehicleWheel>();
                wheel.steered = w < 2;
            }
            auto& vehicle = car.addComponent<eng::VehicleController>();
            vehicle.throttleInput = kThrottle;
            vehicle.steerInput = kSteer;
        }
        for (int i = 0; i < kWarmUpSteps; ++i) {
            step();
        }
    }
    ~EngineScene()
    {
        // The engine keeps its data in dir, so it has to be gone before the folder is removed.
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    void step() { physics->physicsStep(*engine, kDt); }

    std::filesystem::path dir;
    std::unique_ptr<eng::Engine> engine;
    // Not owned: it points into the engine and is valid only as long as that lives.
    eng::Physics* physics = nullptr;
};

btVector3 bt(const eng::Vec3& v) { return btVector3(v.x, v.y, v.z); }

// The same world on Bullet alone: compound chassis, kinematic trigger volumes moved with them,
// Bullet's own raycaster, the same wheel tuning and inputs.
struct BulletScene {
    // The world keeps pointers to the dispatcher, broadphase, solver and configuration, so those
    // members must stay declared before it. Bullet takes half extents, hence the halved sizes.
    BulletScene()
        : dispatcher(&config)
        , world(&dispatcher, &broadphase, &solver, &config)
        , groundShape(btVector3(60.0f, 0.5f, 60.0f))
        , boxShape(btVector3(0.25f, 0.25f, 0.25f))
        , sphereShape(0.25f)
        , chassisShape(bt(kChassis * 0.5f))
        , cabinShape(bt(kCabin * 0.5f))
        , seatShape(btVector3(1.6f, 1.0f, 2.5f))
        , raycaster(&world)
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        add(0.0f, &groundShape, btVector3(0.0f, -0.5f, 0.0f));
        for (int i = 0; i < kBodies; ++i) {
            btRigidBody& b = add(1.0f, i % 2 ? static_cast<btCollisionShape*>(&sphereShape) : &boxShape, bt(spawnPoint(i)));
            b.setDamping(0.0f, 0.05f);
        }
        // A Bullet body's origin is its centre of mass, so the shapes move the opposite way: the
        // chassis sits 0.25 m above the origin and the cabin 0.55 + 0.25 = 0.8 m. All the cars
        // share this one compound.
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), bt(-kCentreOfMass)), &chassisShape);
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), bt(kCabinAt - kCentreOfMass)), &cabinShape);
        for (int i = 0; i < kVehicles; ++i) {
            btRigidBody& chassis = add(kMass, &compound, bt(carPoint(i) + kCentreOfMass));
            chassis.setDamping(0.0f, 0.05f);
            btRigidBody& seat = add(0.0f, &seatShape, bt(carPoint(i) + eng::Vec3(0.0f, 0.3f, 0.0f)));
            // This replaces the whole set of flags, including the static one that zero mass gave.
            // The volume then still reports overlaps but pushes nothing.
            seat.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            seats.push_back(&seat);
            btRaycastVehicle::btVehicleTuning tuning;
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, &chassis, &raycaster);
            vehicle->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w) {
                // Suspension rest length 0.35 and radius 0.33 put an unloaded wheel's underside at
                // 0.68 - 0.1 - 0.35 - 0.33 = -0.1, so the springs start 0.1 m compressed.
                btWheelInfo& info = vehicle->addWheel(bt(kWheels[w] - kCentreOfMass), btVector3(0.0f, -1.0f, 0.0f),
                    btVector3(-1.0f, 0.0f, 0.0f), 0.35f, 0.33f, tuning, w < 2);
                // addWheel has filled these from the tuning, so they are overwritten afterwards.
                // The reference points into the vehicle's own array, which the next addWheel may
                // move.
                info.m_suspensionStiffness = 25.0f;
                info.m_wheelsDampingCompression = 3.5f;
                info.m_wheelsDampingRelaxation = 2.5f;
                info.m_frictionSlip = 2.0f;
                info.m_rollInfluence = 0.1f;
                info.m_maxSuspensionTravelCm = 20.0f;
                info.m_maxSuspensionForce = 20.0f * kMass;
            }
            world.addAction(vehicle.get());
            vehicles.push_back(std::move(vehicle));
        }
        for (int i = 0; i < kWarmUpSteps; ++i) {
            step();
        }
    }
    ~BulletScene()
    {
        // The world owns neither actions nor bodies, and both vectors are destroyed before it, so
        // everything is taken out first.
        for (auto& v : vehicles) {
            world.removeAction(v.get());
        }
        for (auto& body : bodies) {
            world.removeRigidBody(body.get());
        }
    }

    // Zero mass makes a fixed body and leaves the inertia at zero. The shape is borrowed and must
    // outlive the body. The reference returned stays valid as the vector grows, since each body
    // has its own allocation.
    btRigidBody& add(float mass, btCollisionShape* shape, const btVector3& at)
    {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f) {
            shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }

    void step()
    {
        for (auto& v : vehicles) {
            for (int w = 0; w < 4; ++w) {
                // Each rear wheel gets 0.5 * 4000 = 2000 and each front wheel turns 0.5 * 0.3 =
                // 0.15 radians.
                v->applyEngineForce(w < 2 ? 0.0f : kThrottle * 4000.0f, w);
                v->setSteeringValue(w < 2 ? kSteer * 0.3f : 0.0f, w);
            }
        }
        // Zero substeps makes Bullet take one step of kDt; otherwise it would cut the time into
        // its own fixed steps.
        world.stepSimulation(kDt, 0);
        for (size_t i = 0; i < seats.size(); ++i) {
            const btTransform& t = vehicles[i]->getRigidBody()->getWorldTransform();
            // seats[i] belongs to vehicles[i], as both are added in the same loop. The height is
            // 0.3 above the car's origin plus the 0.25 that the body's origin lies below it.
            seats[i]->setWorldTransform(btTransform(t.getRotation(), t * bt(eng::Vec3(0.0f, 0.55f, 0.0f))));
        }
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btBoxShape boxShape;
    btSphereShape sphereShape;
    btBoxShape chassisShape;
    btBoxShape cabinShape;
    btBoxShape seatShape;
    btCompoundShape compound;
    btDefaultVehicleRaycaster raycaster;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> seats;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
};

// The engine's physics step (bridge, vehicles, events) and Bullet's bare step in turn, so that
// both see the same machine load.
void BM_VehicleStepRatio(benchmark::State& state)
{
    // The constructors do the warm-up, so it is over before measureStepRatio runs.
    EngineScene scene;
    BulletScene bare;
    bench::measureStepRatio(state, "vehicle step ratio", [&] { scene.step(); }, [&] { bare.step(); });
}
BENCHMARK(BM_VehicleStepRatio)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace
