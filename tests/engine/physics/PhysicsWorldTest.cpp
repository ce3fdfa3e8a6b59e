/*
 * Runs small scenes through the engine's physics world and checks the events, query results, body
 * motion and repeatability that come out. A Scene ties a world to a list of names: a body added
 * through it carries the index of its name as user value, and events and hits hand that value
 * back, so expectations can be written as readable text. Stepping the scene turns the last step's
 * events into log lines, which the trigger and contact tests compare whole, order included.
 * Fixtures built on Scene give a test one world, while tests that loop over cases needing their
 * own world create a Scene for each. Query tests look at bodies that were added but not stepped.
 */
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace {

// One step at 60 Hz. Expected speeds are worked out from it, for instance 9.81 / 60 = 0.1635 m/s
// gained from gravity in one step.
constexpr float kDt = 1.0f / 60.0f;

// The size is the full edge length and the position is the middle of the box: a ground of height 1
// placed at y = -0.5 has its top at y = 0, which the drop and ray distances in the tests count on.
BodySettings boxBody(const Vec3& size, const Vec3& position, MotionType motion = MotionType::Static)
{
    BodySettings s = defaultBodySettings();
    s.shape = ColliderShape::box(size);
    s.position = position;
    s.motion = motion;
    return s;
}

BodySettings sphereBody(float radius, const Vec3& position, MotionType motion = MotionType::Static)
{
    BodySettings s = defaultBodySettings();
    s.shape = ColliderShape::sphere(radius);
    s.position = position;
    s.motion = motion;
    return s;
}

// Static, because boxBody is called without a motion type; whatever meets the trigger has to do
// the moving.
BodySettings triggerBody(const Vec3& size, const Vec3& position)
{
    BodySettings s = boxBody(size, position);
    s.trigger = true;
    return s;
}

// Steps the world and records every event as "step kind A B", naming bodies by their user value.
struct Scene {
    // Overwrites any user value in the settings with the index of the new name. Tests that call
    // world.createBody directly skip this, so they also step the world directly instead of through
    // step(), which looks names up by that value.
    BodyId add(const std::string& name, BodySettings s)
    {
        s.userValue = nameValue(name);
        return world.createBody(s);
    }
    // Registers a name and returns its index, 0 for the first. Called on its own for a character,
    // whose settings take a user value but which is not created through add().
    uint64_t nameValue(const std::string& name)
    {
        names.push_back(name);
        return names.size() - 1;
    }
    // Reads the events after each single step, because world.events() holds those of the latest
    // step only; reading once after several steps would lose the earlier ones.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            world.step(kDt);
            ++steps;
            for (const PhysicsEvent& e : world.events()) {
                if (e.kind == PhysicsEventKind::TriggerStay && !logStays) {
                    continue;
                }
                // The step number is raised before logging, so the first step writes "1 ...". at()
                // throws if an event carries a value that was not handed out by nameValue().
                log.push_back(std::to_string(steps) + " " + toString(e.kind) + " " + names.at(e.a) + " " + names.at(e.b));
            }
        }
    }
    // Covers the latest step only and takes no notice of logStays, so stays can be counted while
    // they are kept out of the log.
    std::vector<PhysicsEvent> eventsOf(PhysicsEventKind kind) const
    {
        std::vector<PhysicsEvent> out;
        for (const PhysicsEvent& e : world.events()) {
            if (e.kind == kind) {
                out.push_back(e);
            }
        }
        return out;
    }

    PhysicsWorld world;
    // Indexed by user value: entries may only be appended, since removing or reordering them would
    // rename bodies that already exist.
    std::vector<std::string> names;
    std::vector<std::string> log;
    // Keeps counting when a test clears the log, so the lines written after that start at a later
    // number.
    int steps = 0;
    // Set to false for long runs, where a body lying in a trigger would add one line per step.
    bool logStays = true;
};

// Inheriting Scene lets a test body use world, add(), step() and log by their bare names.
// GoogleTest builds a new fixture for each test, so no bodies carry over from one test to the
// next.
class PhysicsFixture : public ::testing::Test, protected Scene {};

// ---- Triggers ----------------------------------------------------------------------------------

// Something crossing a 2 m trigger 1 m per step, from x = -3 to x = 3.
TEST(PhysicsTriggers, SequencesForEachKindOfVisitor)
{
    // The zone reaches from x = -1 to 1 and the visitor has radius 0.25. Step 1 is at x = -3, so
    // step 3 is at x = -1 and overlaps, steps 4 and 5 at 0 and 1 still do, and step 6 at x = 2
    // leaves a gap of 0.75.
    const std::vector<std::string> crossing = {
        "3 TriggerEnter zone thing", "4 TriggerStay zone thing", "5 TriggerStay zone thing", "6 TriggerExit zone thing"};
    struct Case {
        const char* what;
        bool reported;
    };
    for (const Case& c : {Case{"dynamic", true}, Case{"kinematic", true}, Case{"character", true},
             Case{"static", false}, Case{"other trigger", false}}) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.add("zone", triggerBody(Vec3(2.0f), Vec3(0.0f)));
        std::function<void(const Vec3&)> moveTo;
        std::unique_ptr<CharacterMover> character;
        const std::string what = c.what;
        if (what == "character") {
            // A height of twice the radius leaves a capsule with no straight part, and the centre
            // at zero puts it around the position. The character thus has the same outline as the
            // sphere used by the other visitors, and one expected sequence fits them all.
            CharacterSettings cs = defaultCharacterSettings();
            cs.radius = 0.25f;
            cs.height = 0.5f;
            cs.center = Vec3(0.0f);
            cs.userValue = scene.nameValue("thing");
            character = std::make_unique<CharacterMover>(scene.world, cs, Vec3(-3.0f, 0.0f, 0.0f));
            moveTo = [&](const Vec3& p) { character->setPosition(p); };
        } else {
            BodySettings s = sphereBody(0.25f, Vec3(-3.0f, 0.0f, 0.0f));
            // The "other trigger" visitor ends up kinematic, so it differs from the reported
            // kinematic one by its trigger flag alone.
            s.motion = what == "dynamic" ? MotionType::Dynamic : what == "static" ? MotionType::Static : MotionType::Kinematic;
            s.trigger = what == "other trigger";
            s.useGravity = false;
            const BodyId thing = scene.add("thing", s);
            moveTo = [&scene, thing](const Vec3& p) { scene.world.setPose(thing, p, identityQuat()); };
        }
        // Each position is set before its step, so the events of that step belong to that
        // position: x = -3 + (step - 1).
        for (int x = -3; x <= 3; ++x) {
            moveTo(Vec3(static_cast<float>(x), 0.0f, 0.0f));
            scene.step();
        }
        // Comparing the whole log also proves the absence of events: a static body or a second
        // trigger must leave it empty, even though both are moved through the zone.
        EXPECT_EQ(scene.log, c.reported ? crossing : std::vector<std::string>{});
    }
}

TEST(PhysicsTriggers, LeavingByDisablingOrRemovingEitherSide)
{
    // Each action takes one side away between two steps. The step that follows must report exactly
    // one exit, and the step after that nothing.
    enum class Action { DisableVisitor, RemoveVisitor, DisableTrigger, RemoveTrigger };
    for (Action action : {Action::DisableVisitor, Action::RemoveVisitor, Action::DisableTrigger, Action::RemoveTrigger}) {
        SCOPED_TRACE(static_cast<int>(action));
        Scene scene;
        const BodyId zone = scene.add("zone", triggerBody(Vec3(2.0f), Vec3(0.0f)));
        const BodyId ball = scene.add("ball", sphereBody(0.25f, Vec3(0.0f), MotionType::Kinematic));
        scene.step(2);
        // Picks the side that is acted on; the removing flag below then picks how. Two choices
        // give the four actions.
        const BodyId target = action == Action::DisableVisitor || action == Action::RemoveVisitor ? ball : zone;
        const bool removing = action == Action::RemoveVisitor || action == Action::RemoveTrigger;
        if (removing) {
            scene.world.removeBody(target);
        } else {
            scene.world.setEnabled(target, false);
        }
        scene.step();
        ASSERT_EQ(scene.world.events().size(), 1u);
        // The exit event still carries the handle of a removed body, and the world no longer knows
        // that handle. A disabled body stays known. Code handling an exit therefore has to expect
        // a dead handle on either side.
        EXPECT_EQ(scene.world.contains(scene.world.events()[0].bodyA), action != Action::RemoveTrigger);
        EXPECT_EQ(scene.world.contains(scene.world.events()[0].bodyB), action != Action::RemoveVisitor);
        scene.step();
        // Step 4 is missing on purpose: the exit is told once and is not repeated while the pair
        // stays apart.
        std::vector<std::string> expected = {"1 TriggerEnter zone ball", "2 TriggerStay zone ball", "3 TriggerExit zone ball"};
        if (!removing) {
            scene.world.setEnabled(target, true);
            scene.step();
            // Switched on again in the same place, the pair counts as a new visit and starts with
            // an enter, not a stay. Removed bodies have no such second part.
            expected.push_back("5 TriggerEnter zone ball");
        }
        EXPECT_EQ(scene.log, expected);
    }
}

TEST_F(PhysicsFixture, EventsOfOneStepComeGroupedByKindInCreationOrder)
{
    add("ground", boxBody(Vec3(20.0f, 1.0f, 20.0f), Vec3(0.0f, -0.5f, 0.0f)));
    const BodyId leaver = add("leaver", sphereBody(0.25f, Vec3(0.0f, 5.0f, 0.0f), MotionType::Kinematic));
    // Created before zoneA, so creation order and alphabetical order disagree and the expected log
    // can only come from the former.
    const BodyId zoneB = add("zoneB", triggerBody(Vec3(2.0f), Vec3(0.0f, 5.0f, 0.0f)));
    const BodyId stayer = add("stayer", sphereBody(0.25f, Vec3(0.5f, 5.0f, 0.0f), MotionType::Kinematic));
    add("zoneA", triggerBody(Vec3(2.0f), Vec3(0.0f, 5.0f, 0.0f)));
    const BodyId enterer = add("enterer", sphereBody(0.25f, Vec3(10.0f, 5.0f, 0.0f), MotionType::Kinematic));
    step();
    // Drops the lines of the opening step, which only puts leaver and stayer inside both zones.
    // The step count goes on, hence the "2" in the expected lines.
    log.clear();
    // Re-added, the first zone's pairs come after the others' in Bullet's own order.
    world.setEnabled(zoneB, false);
    world.setEnabled(zoneB, true);
    // Leaver goes 10 m away, enterer comes in from there and stayer shifts by 0.1 m inside. Since
    // zoneB was off and on again with no step between, stayer must still get a stay from it, not
    // an exit and an enter.
    world.setPose(leaver, Vec3(10.0f, 5.0f, 0.0f), identityQuat());
    world.setPose(enterer, Vec3(-0.5f, 5.0f, 0.0f), identityQuat());
    world.setPose(stayer, Vec3(0.4f, 5.0f, 0.0f), identityQuat());
    // Half its height is 0.25, so its underside starts level with the ground's top at y = 0 and
    // the contact falls in the very next step.
    add("crate", boxBody(Vec3(0.5f), Vec3(5.0f, 0.25f, 5.0f), MotionType::Dynamic));
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"2 TriggerEnter zoneB enterer", "2 TriggerEnter zoneA enterer",
                       "2 TriggerStay zoneB stayer", "2 TriggerStay zoneA stayer", "2 TriggerExit zoneB leaver",
                       "2 TriggerExit zoneA leaver", "2 ContactEnter ground crate"}));
}

TEST_F(PhysicsFixture, BodySleepingInsideATriggerKeepsStaying)
{
    add("ground", boxBody(Vec3(20.0f, 1.0f, 20.0f), Vec3(0.0f, -0.5f, 0.0f)));
    add("zone", triggerBody(Vec3(4.0f), Vec3(0.0f, 1.0f, 0.0f)));
    add("crate", boxBody(Vec3(0.5f), Vec3(0.0f, 0.25f, 0.0f), MotionType::Dynamic));
    logStays = false;
    // Ten seconds of simulation, against the two seconds of stillness Bullet asks by default
    // before it lets a body sleep.
    step(600);
    int stays = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        stays += static_cast<int>(eventsOf(PhysicsEventKind::TriggerStay).size());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"1 TriggerEnter zone crate", "1 ContactEnter ground crate"}));
    // One stay for each of the 60 steps: the visit goes on being reported while the crate sleeps.
    // The ground also lies in the zone, but being static it adds nothing to the count.
    EXPECT_EQ(stays, 60);
}

// ---- Contacts ----------------------------------------------------------------------------------

TEST(PhysicsContacts, ContactEnterOncePerTouch)
{
    // Three shapes that touch the ground differently: a box on a face, a sphere whose contact
    // point wanders as it rolls, and a capsule laid along x by a 90 degree turn about z. Each must
    // still count as one touch.
    struct Case {
        const char* what;
        ColliderShape shape;
        Quat rotation;
        Vec3 velocity;
        float bottom;  // height of the lowest point above the body's origin
    };
    for (const Case& c : {Case{"resting box", ColliderShape::box(Vec3(0.5f)), identityQuat(), Vec3(0.0f), 0.25f},
             Case{"rolling sphere", ColliderShape::sphere(0.3f), identityQuat(), Vec3(1.0f, 0.0f, 0.0f), 0.3f},
             Case{"lying capsule", ColliderShape::capsule(0.3f, 1.2f), quatFromEuler(Vec3(0.0f, 0.0f, 90.0f)), Vec3(0.0f), 0.3f}}) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.add("ground", boxBody(Vec3(40.0f, 1.0f, 40.0f), Vec3(0.0f, -0.5f, 0.0f)));
        BodySettings s = defaultBodySettings();
        s.shape = c.shape;
        s.motion = MotionType::Dynamic;
        // Adding the body's reach below its origin puts its lowest point exactly 1 m above the
        // ground for each shape: the box of 0.5 starts at y = 1.25, the sphere and the lying
        // capsule of radius 0.3 at y = 1.3.
        s.position = Vec3(0.0f, 1.0f + c.bottom, 0.0f);
        s.rotation = c.rotation;
        const BodyId body = scene.add("body", s);
        scene.world.setVelocity(body, c.velocity);
        std::vector<PhysicsEvent> touches;
        // Gathers the touches of a whole run, step by step, since eventsOf() forgets a step once
        // the next one is taken.
        auto run = [&](int count) {
            for (int i = 0; i < count; ++i) {
                scene.step();
                for (const PhysicsEvent& e : scene.eventsOf(PhysicsEventKind::ContactEnter)) {
                    touches.push_back(e);
                }
            }
        };
        run(600);
        // An assertion that ends the test, because the checks below read the first element.
        ASSERT_EQ(touches.size(), 1u);
        const PhysicsEvent& hit = touches[0];
        EXPECT_EQ(scene.names[hit.a], "ground");
        EXPECT_EQ(scene.names[hit.b], "body");
        EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
        EXPECT_NEAR(hit.normal.y, -1.0f, 1e-3f);  // from the body towards the ground
        // A fall of 1 m ends at sqrt(2 * 9.81) = 4.43 m/s. The sign is positive because the
        // velocity is that of the ground, body A, as seen from the falling body. The tolerance is
        // wider than the 0.16 m/s that gravity adds in one step.
        EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 1.0f), 0.25f);

        // Lifting the body ends the first touch. Falling 1 m takes about 0.45 s, or 27 steps, so
        // 120 steps leave time for the second landing and for any false extra one to show.
        scene.world.setPose(body, scene.world.position(body) + Vec3(0.0f, 1.0f, 0.0f), c.rotation);
        run(120);
        EXPECT_EQ(touches.size(), 2u);
    }
}

// ---- Queries -----------------------------------------------------------------------------------

class PhysicsQueryFixture : public PhysicsFixture {
protected:
    // Objects stand 3 m apart along x, with the pyramid off at z = 6, so a ray straight down meets
    // at most one of them before the floor. Tops are at y = 3 apart from the pole's, which reaches
    // y = 10, and the floor's at 0. Tests can then tell from the distance what was met. Moving one
    // object changes expected numbers in several tests.
    void SetUp() override
    {
        add("floor", boxBody(Vec3(20.0f, 1.0f, 20.0f), Vec3(0.0f, -0.5f, 0.0f)));
        BodySettings ignored = boxBody(Vec3(1.0f), Vec3(0.0f, 2.5f, 0.0f));
        ignored.layer = kIgnoreRaycastLayer;
        add("ignored", ignored);
        BodySettings five = boxBody(Vec3(1.0f), Vec3(3.0f, 2.5f, 0.0f));
        five.layer = 5;
        add("five", five);
        add("zone", triggerBody(Vec3(1.0f), Vec3(-3.0f, 2.5f, 0.0f)));
        BodySettings offset = boxBody(Vec3(1.0f), Vec3(6.0f, 0.0f, 0.0f));
        // The body itself sits at y = 0 and only its shape is raised, so a hit at height 3 shows
        // that the centre offset was applied.
        offset.center = Vec3(0.0f, 2.5f, 0.0f);
        add("offset", offset);
        add("pole", boxBody(Vec3(0.2f, 10.0f, 0.2f), Vec3(-6.0f, 5.0f, 0.0f)));
        BodySettings pyramid = defaultBodySettings();
        pyramid.shape = ColliderShape::convexHull({Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1), Vec3(0, 3, 0)});
        pyramid.position = Vec3(0.0f, 0.0f, 6.0f);
        add("pyramid", pyramid);
    }
};

TEST_F(PhysicsQueryFixture, RaycastsRespectLayersTriggersAndDistance)
{
    // One downward ray for each case, from y = 10 except in the last. The 1 m boxes have their
    // tops at 3, giving a distance of 7: a limit of 6.9 ends at y = 3.1, just above, and 7.1 at y
    // = 2.9, just inside. The last case starts in the middle of "five" and must pass out of it to
    // the floor 2.5 m below.
    struct Case {
        const char* what;
        Vec3 origin;
        float maxDistance;
        uint32_t mask;
        QueryTriggers triggers;
        const char* hit;  // nullptr: no hit
        float distance;
    };
    const Vec3 down(0.0f, -1.0f, 0.0f);
    for (const Case& c : {
             Case{"layer 2 is skipped by default", Vec3(0, 10, 0), kInfinity, kDefaultQueryMask, QueryTriggers::Ignore, "floor", 10.0f},
             Case{"a mask naming layer 2 hits it", Vec3(0, 10, 0), kInfinity, kAllLayers, QueryTriggers::Ignore, "ignored", 7.0f},
             Case{"layer 5 is hit by default", Vec3(3, 10, 0), kInfinity, kDefaultQueryMask, QueryTriggers::Ignore, "five", 7.0f},
             Case{"a mask without layer 5", Vec3(3, 10, 0), kInfinity, kDefaultQueryMask & ~layerBit(5), QueryTriggers::Ignore, "floor", 10.0f},
             Case{"triggers are skipped", Vec3(-3, 10, 0), kInfinity, kDefaultQueryMask, QueryTriggers::Ignore, "floor", 10.0f},
             Case{"triggers when asked", Vec3(-3, 10, 0), kInfinity, kDefaultQueryMask, QueryTriggers::Collide, "zone", 7.0f},
             Case{"collider centre offset", Vec3(6, 10, 0), kInfinity, kDefaultQueryMask, QueryTriggers::Ignore, "offset", 7.0f},
             Case{"too short", Vec3(3, 10, 0), 6.9f, kDefaultQueryMask, QueryTriggers::Ignore, nullptr, 0.0f},
             Case{"just long enough", Vec3(3, 10, 0), 7.1f, kDefaultQueryMask, QueryTriggers::Ignore, "five", 7.0f},
             Case{"nothing below", Vec3(50, 10, 0), kInfinity, kAllLayers, QueryTriggers::Collide, nullptr, 0.0f},
             Case{"convex hull, 1 cm margin", Vec3(0, 10, 6), kInfinity, kDefaultQueryMask, QueryTriggers::Ignore, "pyramid", 6.99f},
             Case{"starting inside a collider", Vec3(3, 2.5f, 0), kInfinity, kDefaultQueryMask, QueryTriggers::Ignore, "floor", 2.5f},
         }) {
        SCOPED_TRACE(c.what);
        const std::optional<RayHit> hit = world.raycast(c.origin, down, c.maxDistance, c.mask, c.triggers);
        // Checks hits and misses alike: a null name demands that nothing was found, and the block
        // below is then skipped.
        ASSERT_EQ(hit.has_value(), c.hit != nullptr);
        if (hit) {
            EXPECT_EQ(names[hit->userValue], c.hit);
            EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
            EXPECT_NEAR(hit->point.y, c.origin.y - c.distance, 1e-3f);
            EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
            EXPECT_EQ(world.userValue(hit->body), hit->userValue);
        }
    }
}

TEST_F(PhysicsQueryFixture, RayNormalsFollowTheSurface)
{
    // The face drops from y = 3 at the middle to 0 at x = 1, so at x = 0.5 its height is 1.5 and
    // the distance 8.5. A margin of 1 cm measured along the normal lifts the hit by about 3 cm on
    // this slope, hence the wide tolerance.
    const std::optional<RayHit> hit = world.raycast(Vec3(0.5f, 10.0f, 6.0f), Vec3(0, -1, 0));  // pyramid's +x face
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(names[hit->userValue], "pyramid");
    EXPECT_NEAR(hit->distance, 8.5f, 0.05f);
    // The face falls 3 m for each metre outwards, so its normal leans 3 parts along x to 1 part
    // up.
    const Vec3 face = glm::normalize(Vec3(3.0f, 1.0f, 0.0f));
    EXPECT_GT(glm::dot(hit->normal, face), 0.999f);

    const std::optional<RayHit> side = world.raycast(Vec3(-9.0f, 1.0f, 0.0f), Vec3(1, 0, 0));  // the pole's -x side
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(names[side->userValue], "pole");
    // The pole is 0.2 wide, so its near side is at x = -6.1, which is 2.9 from the start at -9.
    EXPECT_NEAR(side->distance, 2.9f, 1e-3f);
    EXPECT_NEAR(side->normal.x, -1.0f, 1e-4f);
}

TEST_F(PhysicsQueryFixture, SphereCastsUseTheRadiusAndTheSameFilters)
{
    const Vec3 down(0.0f, -1.0f, 0.0f);
    // A ray beside the pole misses it; a sphere wide enough hits its side.
    const std::optional<RayHit> ray = world.raycast(Vec3(-6.35f, 5.0f, -2.0f), Vec3(0, 0, 1), 4.0f);
    // The path runs 0.25 m from the pole's side: too far for a ray, within reach of a sphere of
    // radius 0.3.
    EXPECT_FALSE(ray.has_value());
    const std::optional<RayHit> beside = world.sphereCast(Vec3(-6.35f, 5.0f, -2.0f), 0.3f, Vec3(0, 0, 1), 4.0f);
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ(names[beside->userValue], "pole");

    std::optional<RayHit> hit = world.sphereCast(Vec3(3.0f, 10.0f, 0.0f), 0.5f, down);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(names[hit->userValue], "five");
    // The distance is how far the sphere's centre travels until the surfaces touch: 10 - 3 - 0.5 =
    // 6.5. For the floor below, with radius 0.25, it is 9.75.
    EXPECT_NEAR(hit->distance, 6.5f, 0.01f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 0.01f);

    // This path leads through "ignored", which the default mask leaves out just as it does for
    // rays.
    hit = world.sphereCast(Vec3(0.0f, 10.0f, 0.0f), 0.25f, down);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(names[hit->userValue], "floor");
    EXPECT_NEAR(hit->distance, 9.75f, 0.01f);

    hit = world.sphereCast(Vec3(-3.0f, 10.0f, 0.0f), 0.25f, down, kInfinity, kDefaultQueryMask, QueryTriggers::Collide);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(names[hit->userValue], "zone");

    // The touch comes after 6.5 m, so a cast limited to 6 m finds nothing, although the same cast
    // without a limit hits "five".
    EXPECT_FALSE(world.sphereCast(Vec3(3.0f, 10.0f, 0.0f), 0.5f, down, 6.0f).has_value());

    // The sphere fits wholly inside the box, which spans y = 2 to 3, so the box is passed over and
    // the floor is met after 2.5 - 0.2 = 2.3 m.
    hit = world.sphereCast(Vec3(3.0f, 2.5f, 0.0f), 0.2f, down);  // from inside "five"
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(names[hit->userValue], "floor");
    EXPECT_NEAR(hit->distance, 2.3f, 0.01f);
}

TEST_F(PhysicsQueryFixture, OverlapSphereListsBodiesInCreationOrder)
{
    auto named = [this](const std::vector<BodyId>& ids) {
        std::vector<std::string> out;
        for (BodyId id : ids) {
            out.push_back(names[world.userValue(id)]);
        }
        return out;
    };
    // Touches the floor, "ignored" (layer 2), "five" and the trigger.
    const Vec3 centre(0.0f, 2.0f, 0.0f);
    // The floor is 2 m from the centre and "five" 2.5 m, both within 3.2, while "offset" begins at
    // x = 5.5 and the pole at x = -5.9. The list must come back in the order SetUp added the
    // bodies.
    EXPECT_EQ(named(world.overlapSphere(centre, 3.2f)), (std::vector<std::string>{"floor", "five"}));
    EXPECT_EQ(named(world.overlapSphere(centre, 3.2f, kAllLayers, QueryTriggers::Collide)),
        (std::vector<std::string>{"floor", "ignored", "five", "zone"}));
    EXPECT_TRUE(world.overlapSphere(Vec3(0.0f, 8.0f, 0.0f), 1.0f).empty());
}

// A raycast vehicle's wheel rays, through Bullet's default raycaster, pass through triggers.
TEST(PhysicsQueries, VehicleWheelRaysIgnoreTriggers)
{
    // The same pad is laid down twice, once as a trigger and once solid, so the flag alone decides
    // which surface the wheel finds.
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger ? "trigger under the wheels" : "solid box under the wheels");
        Scene scene;
        PhysicsWorld& world = scene.world;
        scene.add("ground", boxBody(Vec3(20.0f, 1.0f, 20.0f), Vec3(0.0f, -0.5f, 0.0f)));
        BodySettings pad = boxBody(Vec3(4.0f, 0.5f, 4.0f), Vec3(0.0f, 0.25f, 0.0f));
        pad.trigger = trigger;
        scene.add("pad", pad);

        // Bullet takes half extents here, unlike ColliderShape::box: this chassis is 2 m wide, 0.5
        // m high and 4 m long.
        btBoxShape chassisShape(btVector3(1.0f, 0.25f, 2.0f));
        btVector3 inertia;
        chassisShape.calculateLocalInertia(800.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(800.0f, nullptr, &chassisShape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(0.0f, 1.2f, 0.0f));
        btRigidBody chassis(info);
        // Added with the engine's own vehicle group and mask, as the chassis is a plain Bullet
        // body that the world has no handle for.
        world.bullet().addRigidBody(&chassis, collision::kVehicle, collision::kVehicleMask);
        btDefaultVehicleRaycaster raycaster(&world.bullet());
        btRaycastVehicle::btVehicleTuning tuning;
        btRaycastVehicle vehicle(tuning, &chassis, &raycaster);
        // The wheel hangs at y = 1.2 - 0.3 = 0.9 and its ray is as long as suspension and radius
        // together, 0.6 + 0.4 = 1 m. It therefore ends at y = -0.1, just deep enough to reach the
        // ground through a trigger pad.
        vehicle.addWheel(btVector3(0.8f, -0.3f, 1.5f), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.6f, 0.4f, tuning, true);
        // Casts the wheel rays at once, so no world step is needed and the chassis has not moved
        // from its start.
        vehicle.updateVehicle(kDt);
        const btWheelInfo& wheel = vehicle.getWheelInfo(0);
        EXPECT_TRUE(wheel.m_raycastInfo.m_isInContact);
        EXPECT_NEAR(wheel.m_raycastInfo.m_contactPointWS.y(), trigger ? 0.0f : 0.5f, 1e-3f);
        // The chassis is a local declared after the scene and is destroyed before it, so the world
        // has to let go of its pointer first.
        world.bullet().removeRigidBody(&chassis);
    }
}

// ---- Rigid bodies ------------------------------------------------------------------------------

TEST_F(PhysicsFixture, ForceModesChangeVelocityAsExpectedAfterOneStep)
{
    struct Case {
        ForceMode mode;
        Space space;
        Vec3 input;
        Vec3 expected;
        // True for modes whose effect shows in velocity() straight after the call; the others wait
        // for the next step to act.
        bool instant;
    };
    // Not 1, so that modes which divide by mass differ from those which do not: a force of 12
    // gives 12 / 2 / 60 = 0.1 m/s in a step, an impulse of 3 gives 1.5 m/s, and a velocity change
    // of 3 stays 3.
    const float mass = 2.0f;
    for (const Case& c : {
             Case{ForceMode::Force, Space::World, Vec3(0, 0, 12), Vec3(0, 0, 12.0f / mass * kDt), false},
             Case{ForceMode::Acceleration, Space::World, Vec3(0, 0, 6), Vec3(0, 0, 6.0f * kDt), false},
             Case{ForceMode::Impulse, Space::World, Vec3(0, 0, 3), Vec3(0, 0, 3.0f / mass), true},
             Case{ForceMode::VelocityChange, Space::World, Vec3(0, 0, 3), Vec3(0, 0, 3.0f), true},
             Case{ForceMode::Force, Space::Self, Vec3(0, 0, 12), Vec3(12.0f / mass * kDt, 0, 0), false},
             Case{ForceMode::Acceleration, Space::Self, Vec3(0, 6, 0), Vec3(0, 6.0f * kDt, 0), false},
             Case{ForceMode::Impulse, Space::Self, Vec3(0, 0, 3), Vec3(3.0f / mass, 0, 0), true},
             Case{ForceMode::VelocityChange, Space::Self, Vec3(3, 0, 0), Vec3(0, 0, -3.0f), true},
         }) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << (c.space == Space::Self ? " local" : " world"));
        BodySettings s = boxBody(Vec3(1.0f), Vec3(0.0f), MotionType::Dynamic);
        s.mass = mass;
        s.useGravity = false;
        s.angularDrag = 0.0f;
        s.rotation = quatFromEuler(Vec3(0.0f, 90.0f, 0.0f));  // local +z is world +x
        const BodyId body = world.createBody(s);
        world.addForce(body, c.input, c.mode, c.space);
        const Vec3 before = world.velocity(body);
        world.step(kDt);
        const Vec3 after = world.velocity(body);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(after[i], c.expected[i], 1e-5f);
            EXPECT_NEAR(before[i], c.instant ? c.expected[i] : 0.0f, 1e-5f);
        }
        world.step(kDt);  // forces last one step only
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(world.velocity(body)[i], c.expected[i], 1e-5f);
        }
        // The cases share the fixture's world and each body starts at the origin, so one left
        // behind would overlap the next.
        world.removeBody(body);
    }
}

TEST_F(PhysicsFixture, DragGravitySwitchAndFrozenRotation)
{
    BodySettings s = boxBody(Vec3(1.0f), Vec3(0.0f, 10.0f, 0.0f), MotionType::Dynamic);
    s.useGravity = false;
    s.drag = 0.5f;
    const BodyId body = world.createBody(s);
    world.setVelocity(body, Vec3(10.0f, 0.0f, 0.0f));
    world.step(kDt);
    // Drag is the share of speed lost per second, not per step: 0.5 keeps half after a second, and
    // 0.5 to the power 1/60 leaves 9.885 of 10 after one step.
    EXPECT_NEAR(world.velocity(body).x, 10.0f * std::pow(0.5f, kDt), 1e-4f);
    EXPECT_EQ(world.velocity(body).y, 0.0f);

    world.setDrag(body, 0.0f);
    world.setUseGravity(body, true);
    // Cleared before each measurement, as the speed left from the step before would add to the one
    // step of gravity being checked.
    world.setVelocity(body, Vec3(0.0f));
    world.step(kDt);
    EXPECT_NEAR(world.velocity(body).y, -9.81f * kDt, 1e-5f);
    // The body already exists, so this shows that a change of gravity reaches bodies made earlier.
    world.setGravity(Vec3(0.0f, 0.0f, -1.0f));
    world.setVelocity(body, Vec3(0.0f));
    world.step(kDt);
    EXPECT_NEAR(world.velocity(body).z, -kDt, 1e-6f);

    world.setFreezeRotation(body, true);
    world.setAngularVelocity(body, Vec3(0.0f, 5.0f, 0.0f));
    world.addForce(body, Vec3(0.0f, 0.0f, 50.0f), ForceMode::Impulse);
    world.step(kDt);
    // The spin was asked for after freezing and must be gone after the step, with the rotation
    // unchanged.
    EXPECT_EQ(world.angularVelocity(body), Vec3(0.0f));
    EXPECT_NEAR(glm::dot(world.rotation(body), identityQuat()), 1.0f, 1e-6f);
}

TEST_F(PhysicsFixture, KinematicBodiesFollowThePoseAndPushDynamicOnes)
{
    add("ground", boxBody(Vec3(40.0f, 1.0f, 40.0f), Vec3(0.0f, -0.5f, 0.0f)));
    const BodyId pusher = add("pusher", boxBody(Vec3(1.0f, 1.0f, 1.0f), Vec3(-2.0f, 0.5f, 0.0f), MotionType::Kinematic));
    const BodyId crate = add("crate", boxBody(Vec3(1.0f), Vec3(0.0f, 0.5f, 0.0f), MotionType::Dynamic));
    const Quat turned = quatFromEuler(Vec3(0.0f, 30.0f, 0.0f));
    for (int i = 1; i <= 120; ++i) {
        const Vec3 target(-2.0f + 0.05f * static_cast<float>(i), 0.5f, 0.0f);
        // The target moves 0.05 m per step, which is the 3 m/s expected further down, and ends at
        // x = 4. Only the last step turns the pusher, so it meets the crate squarely on the way.
        world.setPose(pusher, target, i == 120 ? turned : identityQuat());
        step();
        ASSERT_EQ(world.position(pusher), target);
    }
    EXPECT_NEAR(glm::dot(world.rotation(pusher), turned), 1.0f, 1e-6f);
    EXPECT_GT(world.position(crate).x, 2.5f);  // pushed ahead of the pusher's face
    EXPECT_NEAR(world.velocity(pusher).x, 3.0f, 1e-3f);

    // Kinematic at run time: a falling body stops where it is, then falls again.
    const BodyId ball = add("ball", sphereBody(0.5f, Vec3(10.0f, 10.0f, 0.0f), MotionType::Dynamic));
    step(10);
    world.setKinematic(ball, true);
    const Vec3 held = world.position(ball);
    step(30);
    // Compared exactly: the body must not drift at all while held.
    EXPECT_EQ(world.position(ball), held);
    EXPECT_EQ(world.motionType(ball), MotionType::Kinematic);
    world.setKinematic(ball, false);
    step(30);
    // Half a second of free fall covers about 1.2 m, so a drop of more than 1 m shows that gravity
    // took hold again.
    EXPECT_LT(world.position(ball).y, held.y - 1.0f);

    // Setting a dynamic body's pose teleports it.
    world.setPose(ball, Vec3(-10.0f, 3.0f, 0.0f), identityQuat());
    EXPECT_EQ(world.position(ball), Vec3(-10.0f, 3.0f, 0.0f));
    // No step lies between the teleport and the ray, so queries must know the new place at once.
    // The ball's top is at 3 + 0.5, hence the distance of 6.5.
    EXPECT_TRUE(world.raycast(Vec3(-10.0f, 10.0f, 0.0f), Vec3(0, -1, 0)).has_value());
    EXPECT_NEAR(world.raycast(Vec3(-10.0f, 10.0f, 0.0f), Vec3(0, -1, 0))->distance, 6.5f, 1e-3f);
}

TEST_F(PhysicsFixture, InvalidBodiesAndDeadHandles)
{
    // A refused body comes back as a handle that tests false. The four refusals are a dynamic
    // triangle mesh, an index of 3 with only vertices 0 to 2, a dynamic body without mass, and
    // layer 32.
    BodySettings dynamicMesh = defaultBodySettings();
    dynamicMesh.shape = ColliderShape::mesh({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)}, {0, 1, 2});
    dynamicMesh.motion = MotionType::Dynamic;
    EXPECT_FALSE(world.createBody(dynamicMesh));
    BodySettings badIndex = dynamicMesh;
    badIndex.motion = MotionType::Static;
    badIndex.shape.indices = {0, 1, 3};
    EXPECT_FALSE(world.createBody(badIndex));
    BodySettings massless = boxBody(Vec3(1.0f), Vec3(0.0f), MotionType::Dynamic);
    massless.mass = 0.0f;
    EXPECT_FALSE(world.createBody(massless));
    BodySettings badLayer = boxBody(Vec3(1.0f), Vec3(0.0f));
    badLayer.layer = 32;
    EXPECT_FALSE(world.createBody(badLayer));

    const BodyId first = world.createBody(boxBody(Vec3(1.0f), Vec3(0.0f)));
    world.removeBody(first);
    const BodyId second = world.createBody(boxBody(Vec3(1.0f), Vec3(5.0f, 0.0f, 0.0f)));
    // The freed slot is used again, so the index alone cannot tell the two handles apart; the old
    // one must still be recognised as dead.
    EXPECT_EQ(second.index, first.index);
    EXPECT_FALSE(world.contains(first));
    // A dead handle reads as the zero vector, and writing through it does nothing. Without that,
    // the pose set below would move the second body, which now sits in the same slot.
    EXPECT_EQ(world.position(first), Vec3(0.0f));
    world.setPose(first, Vec3(9.0f), identityQuat());
    EXPECT_EQ(world.position(second), Vec3(5.0f, 0.0f, 0.0f));
    // Also shows that the four refused bodies left nothing behind in the world.
    EXPECT_EQ(world.bodyCount(), 1u);
}

// ---- Determinism -------------------------------------------------------------------------------

std::vector<float> simulateScene()
{
    // Everything that takes part is built afresh in here, so that two calls share no world and
    // start from the same state.
    PhysicsWorld world;
    BodySettings ground = boxBody(Vec3(40.0f, 1.0f, 40.0f), Vec3(0.0f, -0.5f, 0.0f));
    world.createBody(ground);
    BodySettings ramp = boxBody(Vec3(6.0f, 0.5f, 10.0f), Vec3(0.0f, 1.5f, 0.0f));
    ramp.rotation = quatFromEuler(Vec3(-20.0f, 0.0f, 0.0f));
    world.createBody(ramp);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 24; ++i) {
        // Fills layers of four: number 7 goes to x = -2 + 3 = 1, y = 4 + 1 = 5, z = 1 - 1 = 0 and,
        // being odd, is a sphere. The differing rotations make the bodies tumble and knock into
        // each other on the ramp.
        const Vec3 p(-2.0f + static_cast<float>(i % 4), 4.0f + static_cast<float>(i / 4), static_cast<float>(i % 3) - 1.0f);
        BodySettings s = i % 2 ? sphereBody(0.3f, p, MotionType::Dynamic) : boxBody(Vec3(0.5f), p, MotionType::Dynamic);
        s.rotation = quatFromEuler(Vec3(10.0f * static_cast<float>(i), 7.0f * static_cast<float>(i), 0.0f));
        bodies.push_back(world.createBody(s));
    }
    CharacterMover mover(world, defaultCharacterSettings(), Vec3(-8.0f, 0.0f, -6.0f));
    float fallSpeed = 0.0f;
    std::vector<float> out;
    for (int frame = 0; frame < 300; ++frame) {
        // On the ground the speed is held at 1 m/s downwards, which keeps pressing the character
        // onto it; in the air it grows by gravity. The grounded state read here is the one left by
        // the move of the frame before.
        fallSpeed = mover.isGrounded() ? 1.0f : fallSpeed + 9.81f * kDt;
        mover.move(Vec3(3.0f * kDt, -fallSpeed * kDt, 2.0f * kDt));
        world.step(kDt);
    }
    for (BodyId id : bodies) {
        const Vec3 p = world.position(id);
        const Quat q = world.rotation(id);
        // Seven floats for each of the 24 bodies and three for the character, 171 in all, in
        // creation order so that both runs line up.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    const Vec3 m = mover.position();
    out.insert(out.end(), {m.x, m.y, m.z});
    return out;
}

TEST(PhysicsDeterminism, SameSceneTwiceGivesTheSameBits)
{
    const std::vector<float> first = simulateScene();
    const std::vector<float> second = simulateScene();
    // Must hold before the comparison below, which reads as many bytes from the second list as the
    // first one has.
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes, which is stricter than comparing values: 0.0 and -0.0 would count as
    // different.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

} // namespace
} // namespace eng
