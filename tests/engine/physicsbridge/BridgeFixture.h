/*
 * Gives the physics tests an engine with physics installed, plus helpers to build objects, step
 * time and read results. ContactProbe writes contact moments to the journal, which take() hands
 * out and empties, and BridgeWalker drives a character controller on each update.
 */
#pragma once
#include "engine/EngineFixture.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

#include <string>
#include <vector>

namespace testing_support {

// Writes every trigger and contact moment it hears as "label:enter:Other" (stay, exit, hit).
class ContactProbe : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ContactProbe>& t) { t.field("label", &ContactProbe::label); }

    void onTriggerEnter(eng::Collider& other) override { note("enter", other); }
    void onTriggerStay(eng::Collider& other) override { note("stay", other); }
    void onTriggerExit(eng::Collider& other) override { note("exit", other); }
    void onCollisionEnter(const eng::Collision& c) override
    {
        note("hit", *c.collider);
        // Only collisions set this; trigger moments leave it as it was.
        last = c;
    }

    std::string label;
    eng::Collision last;

private:
    // A probe labelled A that starts touching a trigger on object B writes A:enter:B.
    void note(const char* moment, const eng::Collider& other) const
    {
        journal().push_back(label + ":" + moment + ":" + other.object().name());
    }
};

// Walks its character controller at a constant velocity under gravity, in update.
class BridgeWalker : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<BridgeWalker>& t) { t.field("velocity", &BridgeWalker::velocity); }

    void update() override
    {
        // Needs a CharacterController on the same object.
        auto* controller = getComponent<eng::CharacterController>();
        const float dt = engine().deltaTime();
        // A downward speed. On the ground it is held at 1, so each move still presses down; in the
        // air it grows by 9.81 * dt, or 0.196 in a frame of 0.02 s.
        fall = controller->isGrounded() ? 1.0f : fall + 9.81f * dt;
        controller->move((velocity - eng::Vec3(0.0f, fall, 0.0f)) * dt);
    }

    eng::Vec3 velocity{0.0f};
    float fall = 0.0f;
};

// An engine with the physics installed, on the fixture scenes, stepped one physics step a frame.
class PhysicsBridgeTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    PhysicsBridgeTest()
    {
        eng::registerPhysicsTypes();
        auto& registry = eng::TypeRegistry::get();
        // The registry outlives a single test, so a later one finds the types already there. One
        // check covers both, as they are added together.
        if (!registry.find("ContactProbe")) {
            registry.add<ContactProbe>("ContactProbe");
            registry.add<BridgeWalker>("BridgeWalker");
        }
        eng::installPhysics(*engine);
    }

    void freshEngine()
    {
        makeEngine(fixtureScenes());
        // Physics is installed per engine, so the new one needs it again; the registered types
        // stay.
        eng::installPhysics(*engine);
    }

    void steps(int n) { frames(n, kStep); }

    std::vector<std::string> take()
    {
        // Copied before clearing, so each call returns only what was written since the last one.
        std::vector<std::string> out = journal();
        journal().clear();
        return out;
    }

    eng::Object& at(const std::string& path) const
    {
        eng::Object* o = engine->scene().findByPath(path);
        if (!o) {
            // A wrong path fails the test with its name instead of returning null.
            throw std::runtime_error("no object at " + path);
        }
        return *o;
    }

    eng::Object& make(const std::string& name, const eng::Vec3& position)
    {
        eng::Object& o = engine->createObject(name);
        o.setPosition(position);
        return o;
    }

    eng::PhysicsWorld& world() { return engine->system<eng::Physics>().world(); }
};

} // namespace testing_support
