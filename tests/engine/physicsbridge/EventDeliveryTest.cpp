/*
 * Checks who hears of trigger and collision events, in which order and how often, by comparing the
 * lines that ContactProbes log as label, event and other side. One fixture loads a scene with a
 * ball, a gate trigger and a post; the other drops a crate on a floor, both made in code. Events
 * arise in a physics step or are handed straight to deliverTrigger and deliverCollision, and both
 * ways must give the same lines. Calling take empties the log, so each check sees only what came
 * after the one before it.
 */
#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"

using namespace testing_support;
using eng::Vec3;
using Lines = std::vector<std::string>;

namespace {

class TriggerEvents : public PhysicsBridgeTest {
protected:
    TriggerEvents()
    {
        EXPECT_TRUE(engine->loadSceneNow("BridgeTriggers"));
        // The scene must start silent: the ball is outside the gate, and any line logged here
        // would spoil the exact lists the tests compare.
        steps(2);
        EXPECT_EQ(take(), Lines{});
    }
    eng::Object& ball() { return at("/Ball"); }
    eng::Object& gate() { return at("/Gate"); }
    // Moves the ball by code and runs the one step in which the world finds the overlap. That step
    // logs the enter lines only; stays begin with the next, and tests that don't check the enter
    // drop it with take.
    void enterGate()
    {
        ball().setPosition(Vec3(0, 1, 0));
        steps(1);
    }
};

TEST_F(TriggerEvents, EnterStayAndExitReachBothSidesOnce)
{
    enterGate();
    EXPECT_EQ(take(), (Lines{"Ball:enter:Gate", "Gate:enter:Ball"}));
    steps(2);
    // One stay for each side in each step, so two steps give the pair of lines twice.
    EXPECT_EQ(take(), (Lines{"Ball:stay:Gate", "Gate:stay:Ball", "Ball:stay:Gate", "Gate:stay:Ball"}));
    ball().setPosition(Vec3(0, 1, 5));
    steps(1);
    EXPECT_EQ(take(), (Lines{"Ball:exit:Gate", "Gate:exit:Ball"}));
    steps(2);
    EXPECT_EQ(take(), Lines{}); // and the static post inside the gate never counted
}

// The cases run one after another on the same scene. Each restores what it switched off and waits
// for the enter lines, so the next starts with the ball in the gate and an empty log.
TEST_F(TriggerEvents, EveryWayOfLeavingEndsThePair)
{
    enum class Way { Deactivate, DisableCollider };
    struct Case {
        const char* object;
        Way way;
        Lines left;
    };
    const Case cases[] = {
        // An inactive object hears nothing; the other side still learns the pair ended.
        {"/Ball", Way::Deactivate, {"Gate:exit:Ball"}},
        {"/Gate", Way::Deactivate, {"Ball:exit:Gate"}},
        // The other components of an object whose collider was switched off still hear.
        {"/Ball", Way::DisableCollider, {"Ball:exit:Gate", "Gate:exit:Ball"}},
        {"/Gate", Way::DisableCollider, {"Ball:exit:Gate", "Gate:exit:Ball"}},
    };
    enterGate();
    take();
    for (const Case& c : cases) {
        eng::Object& o = at(c.object);
        const std::string name = std::string(c.object) + (c.way == Way::Deactivate ? " deactivated" : " collider off");
        auto set = [&](bool on) {
            if (c.way == Way::Deactivate) {
                o.setActive(on);
            } else {
                o.getComponent<eng::Collider>()->setEnabled(on);
            }
        };
        set(false);
        EXPECT_EQ(take(), Lines{}) << name << ": the exit waits for the step";
        steps(1);
        EXPECT_EQ(take(), c.left) << name;
        steps(1);
        EXPECT_EQ(take(), Lines{}) << name;
        set(true);
        // The ball hasn't moved, yet the pair was ended, so switching the side on again counts as
        // a new enter and not as a stay.
        steps(1);
        EXPECT_EQ(take(), (Lines{"Ball:enter:Gate", "Gate:enter:Ball"})) << name;
    }
}

// Other than deactivating, destroying one side ends the pair without an exit: the gate hears
// nothing, not even that the ball has gone.
TEST_F(TriggerEvents, DestroyedSidesAreForgotten)
{
    enterGate();
    take();
    engine->destroy(ball());
    steps(3);
    EXPECT_EQ(take(), Lines{});
}

// No step runs and the ball isn't in the gate, so the lines come from the calls alone. The ball's
// probe is disabled before the exit, which leaves only the gate's line for that phase.
TEST_F(TriggerEvents, ScriptedDeliveryMatchesTheStep)
{
    auto& ballCollider = *ball().getComponent<eng::Collider>();
    auto& gateCollider = *gate().getComponent<eng::Collider>();
    eng::deliverTrigger(eng::TriggerPhase::Enter, ballCollider, gateCollider);
    eng::deliverTrigger(eng::TriggerPhase::Stay, ballCollider, gateCollider);
    ball().getComponent<ContactProbe>()->setEnabled(false);
    eng::deliverTrigger(eng::TriggerPhase::Exit, ballCollider, gateCollider);
    EXPECT_EQ(take(), (Lines{"Ball:enter:Gate", "Gate:enter:Ball", "Ball:stay:Gate", "Gate:stay:Ball", "Gate:exit:Ball"}));
}

// A handler that throws is logged, and the other side still hears of the touch.
class Thrower : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Thrower>&) {}
    void onTriggerEnter(eng::Collider&) override { throw std::runtime_error("boom"); }
};

TEST_F(TriggerEvents, AFailingHandlerIsLoggedAndTheRestGoOn)
{
    // The registry is shared by the whole process and outlives a test's engine, so a repeated run
    // may find the name already there.
    if (!eng::TypeRegistry::get().find("BridgeThrower")) {
        eng::TypeRegistry::get().add<Thrower>("BridgeThrower");
    }
    ball().addComponent<Thrower>();
    enterGate();
    EXPECT_EQ(take(), (Lines{"Ball:enter:Gate", "Gate:enter:Ball"}));
    // The logged line is made of the registered type name, the object's path, the handler and the
    // exception's text.
    EXPECT_TRUE(logHas("BridgeThrower on /Ball: onTriggerEnter: boom"));
}

// The new collider stands in the same place and may reuse the old one's handle. A pair remembered
// for the destroyed ball would show here as a stay without an enter, or under the wrong name.
TEST_F(TriggerEvents, AColliderMadeWhereADestroyedOneStoodIsNamedAsItself)
{
    enterGate();
    steps(2);
    take();
    engine->destroy(ball());
    steps(1); // the destroyed ball's memory goes at the frame's end; its handle slot may go to the next
    eng::Object& other = make("Other", Vec3(0, 1, 0));
    other.addComponent<eng::SphereCollider>().radius = 0.4f;
    // Kinematic, so gravity doesn't pull it out of the gate between the two steps.
    other.addComponent<eng::Rigidbody>().setKinematic(true);
    other.addComponent<ContactProbe>().label = "Other";
    steps(2);
    EXPECT_EQ(take(), (Lines{"Other:enter:Gate", "Gate:enter:Other", "Other:stay:Gate", "Gate:stay:Other"}));
}

TEST_F(TriggerEvents, ManyCollidersEnteringAtOnceAreEachNamedAsThemselves)
{
    Lines expected;
    Lines stays;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "Pebble" + std::to_string(i);
        // The centres are 0.07 apart and the spheres 0.06 wide, so neighbours keep a gap of 0.01
        // and can't touch. The row runs from x -0.8 to 0.81, and the events are expected in the
        // order the pebbles were made.
        eng::Object& pebble = make(name, Vec3(-0.8f + 0.07f * static_cast<float>(i), 1, 0));
        pebble.addComponent<eng::SphereCollider>().radius = 0.03f;
        pebble.addComponent<eng::Rigidbody>().setKinematic(true);
        pebble.addComponent<ContactProbe>().label = name;
        expected.insert(expected.end(), {name + ":enter:Gate", "Gate:enter:" + name});
        stays.insert(stays.end(), {name + ":stay:Gate", "Gate:stay:" + name});
    }
    steps(1);
    EXPECT_EQ(take(), expected);
    steps(1);
    EXPECT_EQ(take(), stays);
}

// On the trigger's enter, tells of a contact with the post, whose many listeners each hear it.
class Relay : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Relay>&) {}
    void onTriggerEnter(eng::Collider&) override
    {
        eng::Object* post = engine().scene().findByPath("/Post");
        // Starts a second delivery while the one that called this handler is still going through
        // its listeners.
        eng::deliverCollision(*getComponent<eng::Collider>(), *post->getComponent<eng::Collider>());
    }
};

TEST_F(TriggerEvents, AHandlerThatDeliversAnotherTouchLeavesTheRestOfItsOwnToHear)
{
    if (!eng::TypeRegistry::get().find("BridgeRelay")) {
        eng::TypeRegistry::get().add<Relay>("BridgeRelay");
    }
    // The order matters: the relay stands between the scene's probe and the Ball2 probe, so when
    // the inner delivery runs, Ball2 and the gate are still waiting for their enter.
    ball().addComponent<Relay>();
    ball().addComponent<ContactProbe>().label = "Ball2";
    eng::Object& post = at("/Post");
    for (int i = 0; i < 40; ++i) {
        post.addComponent<ContactProbe>().label = "Post";
    }
    enterGate();
    Lines expected{"Ball:enter:Gate", "Ball:hit:Post", "Ball2:hit:Post"};
    // The 40 probes added here and the one the post has from the scene. With the ball's two, the
    // inner delivery has 43 listeners, and it finishes before the outer one goes on to Ball2; a
    // listener list shared by both would lose the outer one's rest.
    expected.insert(expected.end(), 41, "Post:hit:Ball");
    expected.insert(expected.end(), {"Ball2:enter:Gate", "Gate:enter:Ball"});
    EXPECT_EQ(take(), expected);
}

// A box dropped on a floor, both made in code.
class Contacts : public PhysicsBridgeTest {
protected:
    Contacts()
        : floor(make("Floor", Vec3(0, -0.5f, 0)))
        , crate(make("Crate", Vec3(0, 2, 0)))
    {
        floor.setTag("Ground");
        floor.addComponent<eng::BoxCollider>().size = Vec3(20, 1, 20);
        floor.addComponent<ContactProbe>().label = "Floor";
        crate.setTag("Crate");
        crate.addComponent<eng::BoxCollider>();
        crate.addComponent<eng::Rigidbody>();
        crate.addComponent<ContactProbe>().label = "Crate";
    }
    // Members are set up in the order they are declared, so the floor is made before the crate.
    eng::Object& floor;
    eng::Object& crate;
};

TEST_F(Contacts, OneEventPerTouchWithTheOtherSide)
{
    steps(150); // falls 1.5 m, lands and settles
    // The floor's body was remade at the first step, when its new size showed, so the crate's
    // body is the older one and hears first.
    EXPECT_EQ(take(), (Lines{"Crate:hit:Floor", "Floor:hit:Crate"}));
    EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);

    const eng::Collision& onCrate = crate.getComponent<ContactProbe>()->last;
    EXPECT_EQ(onCrate.object, &floor);
    EXPECT_EQ(onCrate.object->tag(), "Ground");
    EXPECT_EQ(onCrate.collider, floor.getComponent<eng::Collider>());
    // The floor has no rigid body, so the crate is told of none; the floor in turn is given the
    // crate's.
    EXPECT_EQ(onCrate.rigidbody, nullptr);
    EXPECT_NEAR(onCrate.normal.y, 1.0f, 1e-3f); // from the floor up into the crate
    EXPECT_NEAR(onCrate.point.y, 0.0f, 0.05f);
    // The speed after falling from a bottom height of 1.5 is sqrt(2 * 9.81 * 1.5), about 5.4. It
    // is positive because it is the other side's velocity seen from the crate: the floor comes up
    // at it. The floor sees the same value negated.
    EXPECT_NEAR(onCrate.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 1.5f), 0.3f);

    const eng::Collision& onFloor = floor.getComponent<ContactProbe>()->last;
    EXPECT_EQ(onFloor.object, &crate);
    EXPECT_EQ(onFloor.object->tag(), "Crate");
    EXPECT_EQ(onFloor.rigidbody, crate.getComponent<eng::Rigidbody>());
    EXPECT_NEAR(onFloor.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(onFloor.relativeVelocity.y, -onCrate.relativeVelocity.y, 1e-4f);

    crate.setPosition(Vec3(0, 3, 0)); // picked up by code: the body goes there and falls again
    steps(1);
    EXPECT_GT(crate.position().y, 2.9f);
    steps(150);
    EXPECT_EQ(take(), (Lines{"Crate:hit:Floor", "Floor:hit:Crate"}));
}

// No step has run and the crate still hangs 1.5 above the floor, so normal, object and rigid body
// must be filled in from the two colliders passed in.
TEST_F(Contacts, ScriptedCollisionNamesTheOtherSide)
{
    eng::deliverCollision(*crate.getComponent<eng::Collider>(), *floor.getComponent<eng::Collider>());
    EXPECT_EQ(take(), (Lines{"Crate:hit:Floor", "Floor:hit:Crate"}));
    const eng::Collision& onFloor = floor.getComponent<ContactProbe>()->last;
    EXPECT_EQ(onFloor.rigidbody, crate.getComponent<eng::Rigidbody>());
    EXPECT_EQ(onFloor.object, &crate);
    EXPECT_NEAR(onFloor.normal.y, -1.0f, 1e-5f);
    EXPECT_EQ(crate.getComponent<ContactProbe>()->last.rigidbody, nullptr);
}

} // namespace
