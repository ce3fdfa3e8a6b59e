/*
 * Checks rotations and object poses in two ways. Conventions, hierarchy conversions and detaching
 * are compared with hand-worked positions and directions within a tolerance. The quicker routes to
 * a rotation (turns about y alone, normalising, repeated rotate calls) are compared bit for bit
 * with the plain glm computation, so a result that is merely close fails. The expected values of
 * the repeated turns are carried along beside the object, each built from the one before.
 */
#include "engine/EngineFixture.h"

#include <glm/gtc/epsilon.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace testing_support;
using eng::Vec3;

namespace {

bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

// Comparing bytes tells 0.0 from -0.0, which == treats as equal, and also compares NaN payloads.
bool sameBits(const eng::Quat& a, const eng::Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Moves a float by whole representable values, by adding to its bit pattern. For a positive finite
// start, one step up from 1.0 gives 1 + 2^-23 and one step down gives 1 - 2^-24. The sum is taken
// in 64 signed bits so that negative steps subtract.
float floatSteps(float from, int steps)
{
    uint32_t bits;
    std::memcpy(&bits, &from, sizeof bits);
    bits = static_cast<uint32_t>(static_cast<int64_t>(bits) + steps);
    float to;
    std::memcpy(&to, &bits, sizeof to);
    return to;
}

class Transforms : public EngineTest {};

TEST_F(Transforms, AxesAndEulerConvention)
{
    // A positive yaw turns +z towards +x; a positive pitch tips +z down; roll turns +x towards +y.
    EXPECT_TRUE(near(eng::quatFromEuler({0, 90, 0}) * eng::axis::forward, {1, 0, 0}));
    EXPECT_TRUE(near(eng::quatFromEuler({90, 0, 0}) * eng::axis::forward, {0, -1, 0}));
    EXPECT_TRUE(near(eng::quatFromEuler({0, 0, 90}) * eng::axis::right, {0, 1, 0}));
    // Roll, then pitch, then yaw.
    const eng::Quat q = eng::quatFromEuler({30, 40, 50});
    // The rightmost factor acts on a vector first, so roll stands last in the product.
    const eng::Quat manual = eng::quatFromEuler({0, 40, 0}) * eng::quatFromEuler({30, 0, 0}) * eng::quatFromEuler({0, 0, 50});
    EXPECT_TRUE(near(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3)));
    // The angles themselves are compared, not the rotations: for a pitch of 350 an answer of -10
    // would fail although it is the same turn.
    const Vec3 cases[] = {{30, 40, 50}, {350, 10, 0}, {0, 270, 0}, {10, 200, 300}};
    for (const Vec3& e : cases) {
        EXPECT_TRUE(near(eng::eulerFromQuat(eng::quatFromEuler(e)), e, 1e-3f)) << eng::toString(e);
    }
    EXPECT_TRUE(near(eng::lookRotation({1, 0, 0}) * eng::axis::forward, {1, 0, 0}));
}

TEST_F(Transforms, TurnsAboutYAloneGiveTheFullProductsBits)
{
    // The full product of docs/engine.md's order, each factor built from its axis.
    auto product = [](const Vec3& degrees) {
        const Vec3 r = degrees * eng::kDegToRad;
        return glm::angleAxis(r.y, eng::axis::up) * glm::angleAxis(r.x, eng::axis::right) *
               glm::angleAxis(r.z, eng::axis::forward);
    };
    // Zeros of both signs matter here: -0.0 equals 0 in a comparison, yet it can change the sign
    // of a zero in the product. The last two cases have a pitch or a roll, so they are not turns
    // about y alone.
    std::vector<Vec3> cases = {{0, 0, 0},      {0, -0.0f, 0}, {-0.0f, 10, 0}, {0, 10, -0.0f}, {0, 179.9f, 0},
                               {0, -179.9f, 0}, {0, 180, 0},  {0, 181, 0},    {0, 540, 0},    {0, 1e-30f, 0},
                               {0, -1e-30f, 0}, {0, -720, 0}, {0, 0.477f, 0}, {5, 30, 0},     {0, 30, 5}};
    for (int i = -2000; i <= 2000; ++i) {
        cases.push_back({0, static_cast<float>(i) * 0.173f, 0});
    }
    for (const Vec3& e : cases) {
        const eng::Quat fast = eng::quatFromEuler(e);
        const eng::Quat full = product(e);
        EXPECT_EQ(std::memcmp(&fast, &full, sizeof fast), 0) << eng::toString(e);
    }
}

TEST_F(Transforms, NormalizeRotationGivesGlmsBits)
{
    // The extremes are about the squared length: 1e-20 squares to a denormal, and 1e20 squares
    // past the largest float to infinity. glm gives the identity for a quaternion of length zero.
    std::vector<eng::Quat> cases = {eng::Quat(0, 0, 0, 0), eng::Quat(-0.0f, 0, 0, 0), eng::Quat(2, 0, 0, 0),
                                    eng::Quat(1e-20f, 0, 0, 0), eng::Quat(1e20f, 1, 1, 1), eng::Quat(-1, 0, 0, 0),
                                    eng::Quat(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0),
                                    eng::Quat(std::numeric_limits<float>::infinity(), 0, 0, 0)};
    // Squared lengths on every float near 1 and past both ends of the table, in one and four parts.
    for (int step = -400; step <= 400; ++step) {
        const float w = floatSteps(1.0f, step);
        // Each of the three shapes has a squared length of about w * w: one lane alone, four times
        // 0.25, and 0.36 + 0.64. They round differently when the squares are summed.
        cases.emplace_back(w, 0.0f, 0.0f, 0.0f);
        cases.emplace_back(-0.5f * w, 0.5f * w, -0.5f * w, 0.5f * w);
        cases.emplace_back(0.6f * w, 0.0f, -0.8f * w, 0.0f);
    }
    // The running product is not normalised between turns, so its length drifts by rounding alone.
    eng::Quat q = eng::identityQuat();
    for (int i = 0; i < 5000; ++i) {
        q = q * eng::quatFromEuler({static_cast<float>(i % 7) * 11.3f, static_cast<float>(i) * 0.37f, -3.1f});
        cases.push_back(q);
    }
    for (const eng::Quat& c : cases) {
        const eng::Quat fast = eng::normalizeRotation(c);
        const eng::Quat full = glm::normalize(c);
        // An infinite w ends as NaN, since 1 / infinity is 0 and infinity * 0 is NaN. NaN payloads
        // may differ, so NaN in both w lanes counts as a match.
        EXPECT_TRUE(sameBits(fast, full) || (std::isnan(fast.w) && std::isnan(full.w)))
            << c.w << " " << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(Transforms, LongRunsOfTurnsKeepTheBitsOfAFreshTurnAndStayUnit)
{
    // What rotate did before it kept the last turn: build the turn, multiply, normalise.
    auto turned = [](const eng::Quat& q, const Vec3& degrees) {
        return glm::normalize(q * eng::quatFromEuler(degrees));
    };
    // One angle over and over, two taking turns, zeros of both signs, and angles that change every call.
    const std::vector<std::vector<Vec3>> runs = {
        {{0, 0.477465f, 0}},
        {{0, 10, 0}, {0, -10, 0}, {0, 10, 0}, {0, 10, 0}},
        {{0, 0, 0}, {0, -0.0f, 0}, {-0.0f, 10, -0.0f}},
        {{1000.0f / 60, 0, 0}, {0, 30.0f / 60, 0}, {0, 0, 1000.0f / 60}, {3, 4, 5}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        eng::Object& o = engine->createObject("Turned");
        o.setLocalRotation(eng::quatFromEuler({10, 20, 30}));
        // Starts from what the object stores, so the comparison covers only the turns that follow.
        eng::Quat expected = o.localRotation();
        const std::vector<Vec3>& angles = runs[r];
        for (int i = 0; i < 20000; ++i) {
            // In the last run the factor cycles through 1, 2, 3 while the list has four angles, so
            // the same turn comes back only after twelve calls.
            const Vec3 e = angles[static_cast<size_t>(i) % angles.size()] * (r == 3 ? 1.0f + static_cast<float>(i % 3) : 1.0f);
            o.rotate(e);
            expected = turned(expected, e);
            // Stops at the first difference, because each expected value is built on the previous
            // one and later turns would differ too.
            ASSERT_TRUE(sameBits(o.localRotation(), expected)) << "run " << r << " turn " << i;
        }
        EXPECT_NEAR(glm::length(o.localRotation()), 1.0f, 1e-6f) << "run " << r;
    }
    // Turns about the world's axes on a child go through the same kept turn, and a turn about
    // another object's own axes right after one of them takes the turn the world's turn kept.
    eng::Object& parent = engine->createObject("P");
    eng::Object& child = engine->createObject("C");
    eng::Object& self = engine->createObject("S");
    parent.setEulerAngles({0, 45, 0});
    child.setParent(&parent, false);
    for (int i = 0; i < 100; ++i) {
        // The two angle sets are equal by value but differ in the sign of the zero pitch, so a
        // turn kept for one must not change the bits of the other.
        const Vec3 e = i % 2 ? Vec3(0, 5, 0) : Vec3(-0.0f, 5, 0);
        const eng::Quat world = glm::normalize(eng::quatFromEuler(e) * child.rotation());
        // The new world rotation is brought into the parent's space, since the child stores its
        // rotation relative to the parent. All three expected values must be computed before the
        // rotate calls change what they read.
        const eng::Quat local = glm::normalize(glm::inverse(parent.rotation()) * world);
        const eng::Quat selfTurned = turned(self.localRotation(), e);
        child.rotate(e, eng::Space::World);
        ASSERT_TRUE(sameBits(child.localRotation(), local)) << "world turn " << i;
        self.rotate(e);
        ASSERT_TRUE(sameBits(self.localRotation(), selfTurned)) << "own turn after a world turn " << i;
    }
}

TEST_F(Transforms, HierarchyConversionsAndDetach)
{
    eng::Object& parent = engine->createObject("P");
    eng::Object& child = engine->createObject("C");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    child.setParent(&parent, false);
    child.setLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw of 90 to (2, 0, 0) and moved
    // by 10 to (12, 0, 0).
    EXPECT_TRUE(near(child.position(), {12, 0, 0}));
    EXPECT_TRUE(near(child.forward(), {1, 0, 0}));
    EXPECT_TRUE(near(parent.inverseTransformPoint(child.position()), {0, 0, 1}));
    // A direction ignores scale: the parent's factor of 2 does not shorten the result to 0.5.
    EXPECT_TRUE(near(child.inverseTransformDirection({1, 0, 0}), {0, 0, 1}));
    EXPECT_EQ(child.path(), "/P/C");

    child.setParent(nullptr); // keeps the world pose
    EXPECT_TRUE(near(child.position(), {12, 0, 0}));
    EXPECT_TRUE(near(child.forward(), {1, 0, 0}));
    // Without a parent the child has to carry the inherited scale of 2 itself to look the same.
    EXPECT_TRUE(near(child.localScale(), {2, 2, 2}));

    eng::Object& spinner = engine->createObject("S");
    spinner.setPosition({1, 0, 0});
    spinner.rotateAround({0, 0, 0}, eng::axis::up, 90);
    // A turn of 90 about up takes +z to +x and therefore +x to -z.
    EXPECT_TRUE(near(spinner.position(), {0, 0, -1}));
    spinner.setRotation(eng::identityQuat());
    spinner.rotate({0, 90, 0}, eng::Space::Self);
    spinner.rotate({90, 0, 0}, eng::Space::Self); // pitch about its own (turned) x axis
    // After the yaw, forward is +x and right is -z. The pitch about that right axis tips forward
    // straight down and leaves right where it was.
    EXPECT_TRUE(near(spinner.forward(), {0, -1, 0}));
    EXPECT_TRUE(near(spinner.right(), {0, 0, -1}));
}

} // namespace
