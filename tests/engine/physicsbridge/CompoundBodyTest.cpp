/*
 * Drops, tilts and edits bodies built from several colliders, and checks that a rigid body and the
 * solid colliders on its object and its children act as one body in the physics world. The fixture
 * lays a floor; the tests add objects, run steps so that the world takes them up, then read poses,
 * the world's centre of mass or the lines that the ContactProbes logged. Edits to colliders reach
 * the world with the next step, so a step stands between such an edit and its check.
 */
#include "engine/physicsbridge/BridgeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <functional>

using namespace testing_support;
using eng::Vec3;
using Lines = std::vector<std::string>;

namespace {

class CompoundBody : public PhysicsBridgeTest {
protected:
    CompoundBody()
    {
        // One unit thick and centred at -0.5, so its top is at y 0 and a 1 m box at rest has its
        // centre at y 0.5. The resting heights below all build on this.
        eng::Object& floor = make("Floor", Vec3(0, -0.5f, 0));
        floor.addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
        floor.addComponent<ContactProbe>().label = "Floor";
    }

    // A 1 m box with a rigid body and a 1 m box child resting on it, the two overlapping by 5 cm.
    eng::Object& stacked(const std::string& name, const Vec3& position)
    {
        eng::Object& body = make(name, position);
        body.addComponent<eng::BoxCollider>();
        body.addComponent<eng::Rigidbody>();
        // With the body's centre at 0.5, the lower box spans 0 to 1 and the upper one, centred at
        // 1.45, spans 0.95 to 1.95. The pair is therefore 1.95 high, which the tower test uses as
        // its spacing.
        eng::Object& top = engine->createObject(name + "Top");
        top.setParent(&body, false);
        top.setLocalPosition(Vec3(0, 0.95f, 0));
        top.addComponent<eng::BoxCollider>();
        return body;
    }

    // Looks for one line wherever it stands, for tests where the order or number of the other
    // lines doesn't matter.
    static bool has(const Lines& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Were the two boxes separate bodies, the solver would push them out of their 5 cm overlap and the
// top would rise from 1.45 or the crate would drift. Still poses and almost no velocity after 100
// steps show that they are one.
TEST_F(CompoundBody, OverlappingCollidersOfOneBodyNeverPushEachOtherApart)
{
    eng::Object& body = stacked("Crate", Vec3(0, 0.5f, 0));
    steps(100);
    EXPECT_NEAR(body.position().x, 0.0f, 0.01f);
    EXPECT_NEAR(body.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.position().z, 0.0f, 0.01f);
    EXPECT_NEAR(body.findChild("CrateTop")->position().y, 1.45f, 0.02f);
    EXPECT_LT(glm::length(body.getComponent<eng::Rigidbody>()->velocity()), 0.05f);
    // one world body for both colliders
    EXPECT_FALSE(body.findChild("CrateTop")->getComponent<eng::Collider>()->body());
}

TEST_F(CompoundBody, CompoundsStackAndComeToRest)
{
    std::vector<eng::Object*> tower;
    for (int i = 0; i < 4; ++i) {
        // The extra 0.01 lifts the whole tower, so the lowest crate starts 1 cm above the floor
        // while each of the others just touches the one below. The final heights are checked
        // without it: crate 2 settles near 0.5 + 3.9 = 4.4.
        tower.push_back(&stacked("Crate" + std::to_string(i), Vec3(0, 0.5f + 1.95f * static_cast<float>(i) + 0.01f, 0)));
    }
    steps(300);
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = tower[static_cast<size_t>(i)]->position();
        EXPECT_NEAR(p.y, 0.5f + 1.95f * static_cast<float>(i), 0.05f) << i;
        EXPECT_NEAR(glm::length(Vec3(p.x, 0, p.z)), 0.0f, 0.05f) << i;
        EXPECT_GT(tower[static_cast<size_t>(i)]->up().y, 0.999f) << i;
    }
}

TEST_F(CompoundBody, ABodyWhoseCollidersAreAllOnChildrenIsCarriedByTheFirst)
{
    eng::Object& car = make("Car", Vec3(0, 2, 0));
    car.addComponent<eng::Rigidbody>().mass = 10;
    for (float x : {-1.0f, 1.0f}) {
        eng::Object& side = engine->createObject(x < 0 ? "Left" : "Right");
        side.setParent(&car, false);
        side.setLocalPosition(Vec3(x, 0, 0));
        side.addComponent<eng::BoxCollider>().size = Vec3(1, 0.5f, 2);
    }
    steps(150);
    EXPECT_NEAR(car.position().y, 0.25f, 0.02f);
    EXPECT_GT(car.up().y, 0.999f);
    EXPECT_NEAR(car.findChild("Left")->position().x, -1.0f, 0.01f);
    EXPECT_TRUE(car.getComponent<eng::Rigidbody>()->body());
}

TEST_F(CompoundBody, EventsReachTheColliderAndTheBodysObject)
{
    // The wheel's lowest point is 0.5 + 0.4 = 0.9 below the car's origin and the car's own box
    // starts at the origin. From 1.2 the wheel falls 0.3 and lands while the box is still 0.9
    // above the floor, so a hit heard by Car can only have come through the wheel.
    eng::Object& car = make("Car", Vec3(0, 1.2f, 0));
    car.addComponent<eng::BoxCollider>().center = Vec3(0, 0.5f, 0);
    car.addComponent<eng::Rigidbody>();
    car.addComponent<ContactProbe>().label = "Car";
    eng::Object& wheel = engine->createObject("Wheel");
    wheel.setParent(&car, false);
    wheel.setLocalPosition(Vec3(0, -0.5f, 0));
    wheel.addComponent<eng::SphereCollider>().radius = 0.4f;
    wheel.addComponent<ContactProbe>().label = "Wheel";
    eng::Object& seat = engine->createObject("Seat");
    seat.setParent(&car, false);
    seat.setLocalPosition(Vec3(0, 2.0f, 0));
    auto& volume = seat.addComponent<eng::BoxCollider>();
    volume.isTrigger = true;
    volume.size = Vec3(2, 1, 2);
    seat.addComponent<ContactProbe>().label = "Seat";

    steps(40); // the wheel lands; the seat volume never notices its own body
    Lines heard = take();
    EXPECT_TRUE(has(heard, "Wheel:hit:Floor"));
    EXPECT_TRUE(has(heard, "Car:hit:Floor"));
    EXPECT_TRUE(has(heard, "Floor:hit:Wheel"));
    EXPECT_FALSE(has(heard, "Seat:enter:Car"));
    EXPECT_FALSE(has(heard, "Car:enter:Seat"));

    // Starts at z 4, outside the seat volume that reaches 1 to either side, and without gravity so
    // that it stays where it is put. The lines of this first step are dropped; the move to the
    // seat's centre then makes a fresh enter, heard by the seat and by the car that carries it.
    eng::Object& ball = make("Ball", Vec3(0, 2.5f, 4));
    ball.addComponent<eng::SphereCollider>().radius = 0.2f;
    ball.addComponent<eng::Rigidbody>().useGravity = false;
    steps(1);
    take();
    ball.setPosition(car.transformPoint(Vec3(0, 2.0f, 0)));
    steps(1);
    heard = take();
    EXPECT_TRUE(has(heard, "Seat:enter:Ball"));
    EXPECT_TRUE(has(heard, "Car:enter:Ball"));
}

// Unlike a solid child, a trigger under a rigid body has a world body of its own, which has to be
// moved along. Comparing exactly after each single step catches a trigger that trails its car by
// one step.
TEST_F(CompoundBody, TriggersRideWithTheirBodyInTheSameStep)
{
    eng::Object& car = make("Car", Vec3(0, 3, 0));
    car.addComponent<eng::BoxCollider>();
    car.addComponent<eng::Rigidbody>();
    eng::Object& seat = engine->createObject("Seat");
    seat.setParent(&car, false);
    seat.setLocalPosition(Vec3(0, 1, 0));
    seat.addComponent<eng::BoxCollider>().isTrigger = true;
    for (int i = 0; i < 20; ++i) {
        steps(1);
        EXPECT_EQ(world().position(seat.getComponent<eng::Collider>()->body()), seat.position()) << i;
    }
    // Shows that the car was falling all along: 20 steps are 0.4 s, about 0.8 down from 3. Without
    // this the equality above could hold for two bodies at rest.
    EXPECT_LT(car.position().y, 2.9f);
}

TEST_F(CompoundBody, TheCentreOfMassIsTheCollidersUnlessSet)
{
    auto tower = [&](const std::string& name, float x, bool lowMass) -> eng::Object& {
        eng::Object& o = make(name, Vec3(x, 1.6f, 0));
        // The tilt of 40 degrees lies between the two tipping points. A uniform box balances up to
        // atan(0.5 / 1.5), about 18 degrees, so the plain one falls over; with the centre 0.1
        // above the base the limit is atan(0.5 / 0.1), about 79 degrees, so the weighted one
        // rights itself.
        o.setEulerAngles(Vec3(0, 0, 40));
        o.addComponent<eng::BoxCollider>().size = Vec3(1, 3, 1);
        auto& rb = o.addComponent<eng::Rigidbody>();
        if (lowMass) {
            // Set through the reflected field, by name; the body must then count the centre as
            // custom instead of taking it from the collider.
            const eng::FieldInfo* field = eng::TypeRegistry::get().find("Rigidbody")->field("centerOfMass");
            field->set(rb, eng::FieldTraits<Vec3>::toValue(Vec3(0, -1.4f, 0)));
        }
        return o;
    };
    eng::Object& plain = tower("Plain", -5, false);
    eng::Object& weighted = tower("Weighted", 5, true);
    steps(1);
    // The world gives the centre relative to the body: this one stands at x -5 and still reads
    // zero.
    EXPECT_EQ(world().centerOfMass(plain.getComponent<eng::Collider>()->body()), Vec3(0.0f));
    EXPECT_TRUE(weighted.getComponent<eng::Rigidbody>()->hasCustomCenterOfMass());
    EXPECT_NEAR(weighted.getComponent<eng::Rigidbody>()->worldCenterOfMass().y,
        weighted.transformPoint(Vec3(0, -1.4f, 0)).y, 1e-4f);
    steps(250);
    EXPECT_LT(plain.up().y, 0.1f);       // toppled onto its side
    EXPECT_GT(weighted.up().y, 0.999f);  // stood back up

    // two parts: weighted by volume
    eng::Object& pair = make("Pair", Vec3(0, 5, 8));
    pair.addComponent<eng::BoxCollider>().size = Vec3(3, 1, 1);
    eng::Object& small = engine->createObject("Small");
    small.setParent(&pair, false);
    small.setLocalPosition(Vec3(0, 2, 0));
    small.addComponent<eng::BoxCollider>();
    pair.addComponent<eng::Rigidbody>();
    steps(1);
    // The volumes are 3 at y 0 and 1 at y 2, so the centre is (3 * 0 + 1 * 2) / 4 = 0.5.
    EXPECT_NEAR(world().centerOfMass(pair.getComponent<eng::Rigidbody>()->body()).y, 0.5f, 0.02f);
}

TEST_F(CompoundBody, TheBodyFollowsEveryChangeOfItsMembersBetweenSteps)
{
    // Equal boxes on the body's object (x 0), on a child (x 3) and under a middle object (x -1):
    // the centre of mass is the mean of the members' x.
    struct Car {
        eng::Object* body;
        eng::Object* side;
        eng::Object* middle;
    };
    auto car = [&](const std::string& name) {
        eng::Object& body = make(name, Vec3(0, 10, 0));
        body.addComponent<eng::BoxCollider>();
        body.addComponent<eng::Rigidbody>().useGravity = false;
        eng::Object& side = engine->createObject(name + "Side");
        side.setParent(&body, false);
        side.setLocalPosition(Vec3(3, 0, 0));
        side.addComponent<eng::BoxCollider>();
        eng::Object& middle = engine->createObject(name + "Middle");
        middle.setParent(&body, false);
        middle.setLocalPosition(Vec3(-1, 0, 0));
        eng::Object& low = engine->createObject(name + "Low");
        low.setParent(&middle, false);
        low.addComponent<eng::BoxCollider>();
        return Car{&body, &side, &middle};
    };
    struct Case {
        const char* name;
        std::function<void(Car&)> change;
        float centerX;
    };
    // Worked from the members left after each change: unchanged (0 + 3 - 1) / 3 = 2/3; without the
    // side box (0 - 1) / 2 = -0.5; side at 6 gives (0 + 6 - 1) / 3 = 5/3; middle at -4 gives (0 +
    // 3 - 4) / 3 = -1/3; a fourth box at 2 gives (0 + 3 - 1 + 2) / 4 = 1.
    const Case cases[] = {
        {"unchanged", [](Car&) {}, 2.0f / 3.0f},
        {"a member turns trigger", [](Car& c) { c.side->getComponent<eng::BoxCollider>()->isTrigger = true; }, -0.5f},
        {"a member is disabled", [](Car& c) { c.side->getComponent<eng::BoxCollider>()->setEnabled(false); }, -0.5f},
        {"a member's object is deactivated", [](Car& c) { c.side->setActive(false); }, -0.5f},
        {"a member leaves the body", [](Car& c) { c.side->setParent(nullptr); }, -0.5f},
        {"a member gets a rigid body of its own", [](Car& c) { c.side->addComponent<eng::Rigidbody>(); }, -0.5f},
        {"a member moves", [](Car& c) { c.side->setLocalPosition(Vec3(6, 0, 0)); }, 5.0f / 3.0f},
        {"the object above a member moves", [](Car& c) { c.middle->setLocalPosition(Vec3(-4, 0, 0)); }, -1.0f / 3.0f},
        {"a member is added", [&](Car& c) {
             eng::Object& extra = engine->createObject("Extra");
             extra.setParent(c.body, false);
             extra.setLocalPosition(Vec3(2, 0, 0));
             extra.addComponent<eng::BoxCollider>();
         }, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car built = car(c.name);
        // The body has to exist in the world before the change, or the case would only test how a
        // body is first built.
        steps(2);
        c.change(built);
        steps(1);
        const eng::Rigidbody& rb = *built.body->getComponent<eng::Rigidbody>();
        EXPECT_NEAR(world().centerOfMass(rb.body()).x, c.centerX, 1e-4f);
        engine->destroy(*built.body);
        // Every case builds its car at the same spot, so nothing may stay behind. A side box that
        // left the body doesn't go with it and is destroyed on its own.
        if (built.side->parent() != built.body) {
            engine->destroy(*built.side);
        }
    }

    // a trigger turned solid again joins once more
    Car again = car("Again");
    auto& side = *again.side->getComponent<eng::BoxCollider>();
    const eng::Rigidbody& rb = *again.body->getComponent<eng::Rigidbody>();
    for (bool trigger : {true, false, true}) {
        side.isTrigger = trigger;
        steps(1);
        EXPECT_NEAR(world().centerOfMass(rb.body()).x, trigger ? -0.5f : 2.0f / 3.0f, 1e-4f) << trigger;
    }
}

TEST_F(CompoundBody, SleepIsAPerBodySwitch)
{
    eng::Object& dozer = make("Dozer", Vec3(-2, 0.5f, 0));
    dozer.addComponent<eng::BoxCollider>();
    auto& dozes = dozer.addComponent<eng::Rigidbody>();
    eng::Object& keeper = make("Keeper", Vec3(2, 0.5f, 0));
    keeper.addComponent<eng::BoxCollider>();
    auto& awake = keeper.addComponent<eng::Rigidbody>();
    // The two boxes differ only in this switch and stand 4 apart, so neither can disturb the
    // other.
    awake.canSleep = false;
    steps(400);
    EXPECT_TRUE(dozes.isSleeping());
    EXPECT_FALSE(awake.isSleeping());
    dozes.wakeUp();
    EXPECT_FALSE(dozes.isSleeping());
    // Set while the body is awake; after as many steps as sent it to sleep before, it must still
    // be awake.
    dozes.canSleep = false;
    steps(400);
    EXPECT_FALSE(dozes.isSleeping());
}

TEST_F(CompoundBody, AChangedPartRebuildsTheBodyKeepingItsMotion)
{
    eng::Object& body = stacked("Crate", Vec3(0, 0.5f, 0));
    body.setPosition(Vec3(0, 0.5f, 0));
    auto& rb = *body.getComponent<eng::Rigidbody>();
    rb.useGravity = false;
    steps(2);
    rb.setVelocity(Vec3(0, 0, 2));
    // A rebuild gives the rigid body a new id, so an id kept across a step may be out of date.
    // This one is kept only to show that it changed, and the world is asked with rb.body() read
    // afresh.
    const eng::BodyId before = rb.body();
    body.findChild("CrateTop")->getComponent<eng::BoxCollider>()->size = Vec3(0.5f);
    steps(1);
    EXPECT_NE(rb.body(), before);
    EXPECT_NEAR(rb.velocity().z, 2.0f, 0.05f);
    body.findChild("CrateTop")->setActive(false);
    steps(1);
    // With the top switched off only the lower box is left, so the centre returns to the body's
    // origin.
    EXPECT_NEAR(world().centerOfMass(rb.body()).y, 0.0f, 1e-5f);
}

} // namespace
