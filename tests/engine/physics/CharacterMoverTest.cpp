/*
 * Checks a capsule mover against a real physics world: standing, slopes, steps, walls, ledges,
 * jumps, mesh seams and overlaps. Most tests build a Course, add obstacles, spawn the mover and
 * then walk it, so spawn has to come before walk, which uses the mover it made. The mover takes
 * displacements rather than speeds, so the caller keeps the falling speed between frames and picks
 * it from isGrounded. Final positions are compared with values worked out from the shapes'
 * geometry, and the walk's flags and counters tell what happened on the way.
 */
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;
// The mover comes to rest this far from a surface rather than on it, so a character on the floor
// at y = 0 is expected at y = kSkin. Reading it from the default settings keeps the expected
// values in step with them.
const float kSkin = defaultCharacterSettings().skinWidth;
const float kRadius = defaultCharacterSettings().radius;

// A floor whose top is y = 0, a character on it, and a game-like loop walking it under gravity.
struct Course {
    Course() { addBox(Vec3(80.0f, 1.0f, 80.0f), Vec3(0.0f, -0.5f, 0.0f)); }

    BodyId addBox(const Vec3& size, const Vec3& position, MotionType motion = MotionType::Static, float mass = 1.0f)
    {
        BodySettings s = defaultBodySettings();
        s.shape = ColliderShape::box(size);
        s.position = position;
        s.motion = motion;
        s.mass = mass;
        return world.createBody(s);
    }

    // A mesh slope rising along +z from z = 2 at `degrees`.
    void addRamp(float degrees)
    {
        // This is the horizontal run, not the length along the slope: at 30 degrees the top edge
        // is 10 * tan(30) = 5.77 high at z = 12. The index order makes both triangles face up.
        const float length = 10.0f;
        const float top = length * std::tan(degrees * kDegToRad);
        BodySettings s = defaultBodySettings();
        s.shape = ColliderShape::mesh(
            {Vec3(-3, 0, 2), Vec3(3, 0, 2), Vec3(3, top, 2 + length), Vec3(-3, top, 2 + length)}, {0, 2, 1, 0, 3, 2});
        world.createBody(s);
    }

    // Drops the character at its feet position until it stands.
    CharacterMover& spawn(const Vec3& feet = Vec3(0.0f))
    {
        // A second spawn destroys the earlier mover, so references returned before it dangle.
        mover = std::make_unique<CharacterMover>(world, defaultCharacterSettings(), feet);
        // Ten moves of 5 cm reach down half a metre at most. The world is not stepped here and the
        // walk counters stay untouched.
        for (int i = 0; i < 10; ++i) {
            mover->move(Vec3(0.0f, -0.05f, 0.0f));
        }
        return *mover;
    }

    // Walks at a horizontal velocity, jumping on the first frame if asked; returns every flag seen.
    CollisionFlags walk(const Vec3& velocity, int frames, float jumpSpeed = 0.0f)
    {
        CollisionFlags all = CollisionFlags::None;
        for (int i = 0; i < frames; ++i) {
            // fallSpeed is positive downwards. On the ground it is held at 1 m/s, about 1.7 cm a
            // frame, so that each move still presses into the floor and finds it again. A jump
            // makes it negative, and is ignored if the mover is not grounded on the first frame.
            if (mover->isGrounded()) {
                fallSpeed = i == 0 && jumpSpeed > 0.0f ? -jumpSpeed : 1.0f;
            } else {
                // Gravity adds to the speed of the frame before, so a walk off an edge starts
                // falling from 1 m/s and a jump slows down before it turns.
                fallSpeed += kGravity * kDt;
            }
            all |= mover->move(Vec3(velocity.x * kDt, -fallSpeed * kDt, velocity.z * kDt));
            // Sampled after each move and never reset, so a second walk on the same Course adds to
            // the same maximum and count.
            highest = std::max(highest, mover->position().y);
            airborneFrames += mover->isGrounded() ? 0 : 1;
            world.step(kDt);
        }
        return all;
    }

    // Members are destroyed in reverse order, so the mover goes before the world it was built on.
    PhysicsWorld world;
    std::unique_ptr<CharacterMover> mover;
    float fallSpeed = 0.0f;
    float highest = -1e9f;
    int airborneFrames = 0;
};

TEST(CharacterMover, GroundedOnTheFloorNotInTheAir)
{
    Course course;
    CharacterMover mover(course.world, defaultCharacterSettings(), Vec3(0.0f, 2.0f, 0.0f));
    EXPECT_FALSE(mover.isGrounded());
    EXPECT_EQ(mover.move(Vec3(0.0f, -0.01f, 0.0f)), CollisionFlags::None);
    EXPECT_FALSE(mover.isGrounded());
    CollisionFlags flags = CollisionFlags::None;
    float fall = 0.0f;
    // Sixty frames of this fall would cover about 5 m, so the 2 m drop ends near frame 38. The
    // speed keeps growing after landing, to 0.16 m a frame, and the mover must still rest at the
    // skin width.
    for (int i = 0; i < 60; ++i) {
        fall += kGravity * kDt;
        flags |= mover.move(Vec3(0.0f, -fall * kDt, 0.0f));
    }
    EXPECT_TRUE(hasFlag(flags, CollisionFlags::Below));
    EXPECT_TRUE(mover.isGrounded());
    EXPECT_NEAR(mover.position().y, kSkin, 2e-3f);
    EXPECT_NEAR(mover.groundNormal().y, 1.0f, 1e-4f);

    // Teleporting has to drop the grounded state at once, without a move in between.
    mover.setPosition(Vec3(1.0f, 3.0f, 0.0f));
    EXPECT_EQ(mover.position(), Vec3(1.0f, 3.0f, 0.0f));
    EXPECT_FALSE(mover.isGrounded());
}

TEST(CharacterMover, CapsuleBodyBelongsToTheMover)
{
    Course course;
    CharacterMover& mover = course.spawn();
    const BodyId capsule = mover.body();
    // The world must refuse to remove a capsule that a mover owns, so the body is still there
    // afterwards.
    course.world.removeBody(capsule);
    EXPECT_TRUE(course.world.contains(capsule));
    const Vec3 above(0.0f, 5.0f, 0.0f);
    ASSERT_TRUE(course.world.raycast(above, Vec3(0, -1, 0)).has_value());
    EXPECT_EQ(course.world.raycast(above, Vec3(0, -1, 0))->body, capsule);

    // Disabled, the capsule is out of the world's queries but still walks against it.
    course.world.setEnabled(capsule, false);
    // The floor lies under the ray, so there is still a hit to read once the capsule is skipped.
    EXPECT_NE(course.world.raycast(above, Vec3(0, -1, 0))->body, capsule);
    mover.move(Vec3(0.5f, -0.1f, 0.0f));
    EXPECT_TRUE(mover.isGrounded());
    EXPECT_NEAR(mover.position().x, 0.5f, 1e-5f);
    course.world.setEnabled(capsule, true);
    EXPECT_EQ(course.world.raycast(Vec3(0.5f, 5.0f, 0.0f), Vec3(0, -1, 0))->body, capsule);
}

TEST(CharacterMover, WalksUpWalkableRampsButNotSteepOnes)
{
    struct Case {
        float degrees;
        bool climbs;
    };
    // The cases bracket the slope limit between 44 and 50 degrees. On flat ground 120 frames at 3
    // m/s cover 6 m.
    for (const Case& c : {Case{20.0f, true}, Case{30.0f, true}, Case{44.0f, true}, Case{50.0f, false}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        Course course;
        course.addRamp(c.degrees);
        course.spawn();
        course.walk(Vec3(0.0f, 0.0f, 3.0f), 120);
        const Vec3 p = course.mover->position();
        const float slope = std::tan(c.degrees * kDegToRad);
        // The bottom sphere's centre sits (kRadius + kSkin) / cosine straight above the slope, and
        // the feet are kRadius below it. At 30 degrees that leaves the feet 0.155 * kRadius +
        // 1.155 * kSkin above the slope under them.
        const float cosine = std::cos(c.degrees * kDegToRad);
        if (c.climbs) {
            EXPECT_GT(p.z, 5.5f);
            // The rounded bottom touches the slope ahead of the feet.
            EXPECT_NEAR(p.y, (p.z - 2.0f) * slope + kRadius * (1.0f / cosine - 1.0f) + kSkin / cosine, 0.02f);
            EXPECT_TRUE(course.mover->isGrounded());
        } else {
            // A little room is left for the rounded bottom to ride onto the foot of the ramp.
            EXPECT_LT(p.z, 2.2f);
            EXPECT_LT(p.y, 0.4f);
        }
    }
}

TEST(CharacterMover, ClimbsStepsUpToTheStepOffset)
{
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case& c : {Case{0.1f, true}, Case{0.25f, true}, Case{0.3f, true}, Case{0.35f, false}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        Course course;
        course.addBox(Vec3(6.0f, c.height, 4.0f), Vec3(0.0f, c.height * 0.5f, 4.0f));  // front face at z = 2
        course.spawn();
        // The walk covers 4.5 m, which ends on top of a climbed box, as it reaches from z = 2 to z
        // = 6.
        const CollisionFlags flags = course.walk(Vec3(0.0f, 0.0f, 3.0f), 90);
        const Vec3 p = course.mover->position();
        EXPECT_TRUE(course.mover->isGrounded());
        if (c.climbs) {
            EXPECT_GT(p.z, 3.5f);
            EXPECT_NEAR(p.y, c.height + kSkin, 2e-3f);
        } else {
            // A step lower than the hemisphere is touched at its edge, a skin width away.
            const float reach = kRadius + kSkin;
            // Height of the sphere's centre over the step's edge. With a reach of 0.5 and a step
            // of 0.35 it is 0.15, so the edge is met sqrt(0.25 - 0.0225) = 0.477 before the face.
            // At zero or less the flat face is met at full reach.
            const float below = reach - c.height;
            const float stop = 2.0f - (below > 0.0f ? std::sqrt(reach * reach - below * below) : reach);
            EXPECT_TRUE(hasFlag(flags, CollisionFlags::Sides));
            EXPECT_NEAR(p.z, stop, 0.01f);
            EXPECT_NEAR(p.y, kSkin, 2e-3f);
        }
    }
}

TEST(CharacterMover, StopsAtWallsAndSlidesAlongThem)
{
    // Each wall or crate has its near face at 2, being 1 thick and centred at 2.5.
    const float stop = 2.0f - kRadius - kSkin;
    struct Case {
        const char* what;
        Vec3 velocity;
        bool cornerWall;
        MotionType wallMotion;
        Vec3 expected;  // NaN: anything
    };
    // Fills the y that no check reads, since height is compared with kSkin for every case. Sliding
    // keeps the full speed along the wall: 3 m/s for 90 frames gives the 4.5 in z.
    const float any = NAN;
    for (const Case& c : {
             Case{"straight into a wall", Vec3(4, 0, 0), false, MotionType::Static, Vec3(stop, any, 0.0f)},
             Case{"diagonally along a wall", Vec3(3, 0, 3), false, MotionType::Static, Vec3(stop, any, 4.5f)},
             Case{"into a corner", Vec3(3, 0, 3), true, MotionType::Static, Vec3(stop, any, stop)},
             Case{"into a heavy crate", Vec3(4, 0, 0), false, MotionType::Dynamic, Vec3(stop, any, 0.0f)},
         }) {
        SCOPED_TRACE(c.what);
        Course course;
        const bool crate = c.wallMotion == MotionType::Dynamic;
        const BodyId wall = crate ? course.addBox(Vec3(1.0f, 2.0f, 1.0f), Vec3(2.5f, 1.0f, 0.0f), MotionType::Dynamic, 1000.0f)
                                  : course.addBox(Vec3(1.0f, 3.0f, 40.0f), Vec3(2.5f, 1.5f, 0.0f));
        if (c.cornerWall) {
            course.addBox(Vec3(40.0f, 3.0f, 1.0f), Vec3(0.0f, 1.5f, 2.5f));
        }
        course.spawn();
        // The crate is dynamic, so it gets a step of its own before its starting place is noted.
        course.world.step(kDt);
        const Vec3 wallStart = course.world.position(wall);
        const CollisionFlags flags = course.walk(c.velocity, 90);
        const Vec3 p = course.mover->position();
        EXPECT_TRUE(hasFlag(flags, CollisionFlags::Sides));
        EXPECT_TRUE(course.mover->isGrounded());
        EXPECT_NEAR(p.x, c.expected.x, 0.01f);
        EXPECT_NEAR(p.z, c.expected.z, 0.05f);
        EXPECT_NEAR(p.y, kSkin, 2e-3f);
        EXPECT_NEAR(course.world.position(wall).x, wallStart.x, 1e-3f);  // the mover does not push
    }
}

TEST(CharacterMover, FallsOffALedgeAndLandsBelow)
{
    Course course;
    course.addBox(Vec3(4.0f, 1.0f, 4.0f), Vec3(0.0f, 0.5f, 0.0f));  // top at y = 1, edge at x = 2
    course.spawn(Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(course.mover->isGrounded());
    EXPECT_NEAR(course.mover->position().y, 1.0f + kSkin, 2e-3f);
    course.walk(Vec3(3.0f, 0.0f, 0.0f), 90);
    // Dropping 1 m from a starting 1 m/s takes about 0.36 s, some 21 frames. A mover snapped
    // straight down to the floor would show hardly any.
    EXPECT_GT(course.airborneFrames, 5);
    EXPECT_TRUE(course.mover->isGrounded());
    EXPECT_NEAR(course.mover->position().y, kSkin, 2e-3f);
    EXPECT_GT(course.mover->position().x, 3.5f);
}

TEST(CharacterMover, JumpsAndHitsCeilings)
{
    const float jumpSpeed = 5.0f;
    for (bool ceiling : {false, true}) {
        SCOPED_TRACE(ceiling ? "under a ceiling" : "open sky");
        Course course;
        if (ceiling) {
            course.addBox(Vec3(10.0f, 1.0f, 10.0f), Vec3(0.0f, 3.0f, 0.0f));  // underside at y = 2.5
        }
        course.spawn();
        const CollisionFlags flags = course.walk(Vec3(0.0f), 120, jumpSpeed);
        EXPECT_EQ(hasFlag(flags, CollisionFlags::Above), ceiling);
        // Open sky gives 25 / 19.62 = 1.27 m. Under the ceiling the head, 2 m above the feet,
        // stops a skin width below 2.5. The wider open-sky tolerance takes in the error of
        // whole-frame steps, about 4 cm, and the skin width at the start.
        const float peak = ceiling ? 0.5f - kSkin : jumpSpeed * jumpSpeed / (2.0f * kGravity);
        EXPECT_NEAR(course.highest, peak, ceiling ? 0.01f : 0.1f);
        EXPECT_TRUE(course.mover->isGrounded());
        EXPECT_NEAR(course.mover->position().y, kSkin, 2e-3f);
    }
}

TEST(CharacterMover, RunsAcrossTurnedMeshFloorsAndTheirSeams)
{
    // Two floors of two big triangles each, turned and moved so that the run crosses both
    // diagonals and the seam between them.
    PhysicsWorld world;
    for (float offset : {-10.0f, 10.0f}) {
        BodySettings s = defaultBodySettings();
        s.shape = ColliderShape::mesh({Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(10, 0, 10), Vec3(-10, 0, 10)}, {0, 2, 1, 0, 3, 2});
        s.position = Vec3(offset, 0.0f, 0.0f);
        // The quarter turn makes the second floor's diagonal run the other way, so the path
        // crosses it near x = 9, z = 1. The floors meet at x = 0.
        s.rotation = quatFromEuler(Vec3(0.0f, offset > 0.0f ? 90.0f : 0.0f, 0.0f));
        world.createBody(s);
    }
    CharacterMover mover(world, defaultCharacterSettings(), Vec3(-15.0f, 0.5f, -3.0f));
    float fall = 0.0f;
    int airborne = 0;
    for (int i = 0; i < 300; ++i) {
        fall = mover.isGrounded() ? 1.0f : fall + kGravity * kDt;
        mover.move(Vec3(6.0f * kDt, -fall * kDt, 1.0f * kDt));
        // The first frames are left out because the mover starts half a metre up and needs about
        // 19 of them to land.
        airborne += i > 30 && !mover.isGrounded() ? 1 : 0;
        if (i > 30) {
            ASSERT_NEAR(mover.position().y, kSkin, 2e-3f) << "frame " << i;
        }
    }
    EXPECT_EQ(airborne, 0);
    // 300 frames at 6 m/s lead from x = -15 to about 15, so catching on an edge would show here.
    EXPECT_GT(mover.position().x, 12.0f);
}

TEST(CharacterMover, KeepsOutOfWhatItMeets)
{
    struct Case {
        const char* what;
        Vec3 size;
        Vec3 at;
        Vec3 velocity;   // of the run, after the box is there
        float maxX;      // the capsule's centre stays at most here
    };
    // Limits come from the near faces: the crate's is at 0.8 - 0.5 = 0.3, the thin wall's at 3 -
    // 0.025 = 2.975. For the beams 100 means no limit, and 0.25 is half their thickness, so the
    // gap named is measured to the underside.
    const Case cases[] = {
        // A crate put where the capsule stands pushes it out.
        {"crate put into the capsule", Vec3(1.0f, 2.0f, 1.0f), Vec3(0.8f, 1.0f, 0.0f), Vec3(0.0f), 0.3f - kRadius + 1e-3f},
        // Half a metre a frame at a wall five centimetres thick.
        {"thin wall at speed", Vec3(0.05f, 3.0f, 10.0f), Vec3(3.0f, 1.5f, 0.0f), Vec3(30.0f, 0.0f, 0.0f), 2.975f - kRadius},
        // A beam over the head, lower than a step's lift above it, does not hold the capsule back.
        {"beam 20 cm overhead", Vec3(1.0f, 0.5f, 10.0f), Vec3(3.0f, 2.0f + kSkin + 0.2f + 0.25f, 0.0f), Vec3(6.0f, 0.0f, 0.0f), 100.0f},
        {"beam 5 cm overhead", Vec3(1.0f, 0.5f, 10.0f), Vec3(3.0f, 2.0f + kSkin + 0.05f + 0.25f, 0.0f), Vec3(6.0f, 0.0f, 0.0f), 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Course course;
        course.spawn();
        // Added after spawning so that the crate can overlap a capsule already standing there.
        course.addBox(c.size, c.at);
        course.walk(c.velocity, 60);
        const Vec3 p = course.mover->position();
        EXPECT_LE(p.x, c.maxX);
        EXPECT_TRUE(course.mover->isGrounded());
        EXPECT_NEAR(p.y, kSkin, 2e-3f);
        // Picks out the beam cases. One second at 6 m/s must carry the capsule past the beam,
        // which ends at x = 3.5.
        if (c.maxX > 50.0f) {
            EXPECT_GT(p.x, 5.0f);
        }
    }
}

} // namespace
} // namespace eng
