/*
 * Compares quatFromEuler bit for bit with the product of three axis rotations. One test asks for a
 * large set of angles repeatedly and in changing order, so an answer left over from another angle
 * set would show. The other covers turns about x or z alone over the whole range of finite floats,
 * with zeros of both signs in the other angles.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Yaw * pitch * roll, each factor built from its axis.
eng::Quat product(const eng::Vec3& degrees)
{
    // The product is evaluated from left to right, yaw * pitch first. Another grouping is the same
    // rotation but may round to other bits.
    const eng::Vec3 r = degrees * eng::kDegToRad;
    return glm::angleAxis(r.y, eng::axis::up) * glm::angleAxis(r.x, eng::axis::right) *
           glm::angleAxis(r.z, eng::axis::forward);
}

TEST(EulerTurns, RepeatedAndCollidingAnglesGiveTheBitsOfTheirOwnTurn)
{
    // Far more angle sets than kept turns, zero signs and neighbouring floats among them, asked in
    // several orders so that kept turns are replaced and asked again.
    std::vector<eng::Vec3> cases = {{0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, 0}, {0, 0, -0.0f}, {-0.0f, -0.0f, -0.0f},
                                    {0, 90, 0}, {90, 0, 0},  {0, 0, 90},    {30, 40, 50},  {-30, 400, -50}};
    for (int i = 0; i < 300; ++i) {
        // Runs from -150 to about 259.6 degrees.
        const float a = static_cast<float>(i) * 1.37f - 150.0f;
        cases.push_back({a, 0, 0});
        cases.push_back({0, a, 0});
        cases.push_back({a * 0.5f, a, -a});
        cases.push_back({std::nextafter(a, 1e9f), a, 0});
    }
    for (int round = 0; round < 3; ++round) {
        for (size_t n = 0; n < cases.size(); ++n) {
            // There are 10 + 4 * 300 = 1210 cases. 7 shares no factor with 1210, so rounds 0 and 2
            // visit each case exactly once in strides of seven; round 1 goes backwards.
            const size_t i = round == 1 ? cases.size() - 1 - n : (n * 7 + static_cast<size_t>(round)) % cases.size();
            const eng::Quat got = eng::quatFromEuler(cases[i]);
            const eng::Quat want = product(cases[i]);
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << eng::toString(cases[i]) << " round " << round;
        }
    }
}

TEST(EulerTurns, TurnsAboutOneAxisGiveTheFullProductsBits)
{
    // 1e-45 is the smallest denormal and vanishes to a zero of its own sign when scaled to
    // radians.
    std::vector<float> angles = {0.0f,   -0.0f,  1e-30f, -1e-30f, 1e-45f, -1e-45f, 90.0f,  -90.0f, 179.9f,
                                 180.0f, -180.0f, 181.0f, 360.0f, -360.0f, 540.0f, 720.0f, 1e30f,  -3e38f};
    for (int i = -20000; i <= 20000; ++i) {
        angles.push_back(static_cast<float>(i) * 0.0937f);
    }
    // Every magnitude and sign: a stride through the float patterns.
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 65537) {
        // The stride is 2^16 + 1, so step k puts k in both halves of the pattern: the upper half
        // takes each of its 65536 values once and the lower bits vary too. The counter has 64 bits
        // because a 32-bit one could never reach the limit.
        const uint32_t b = static_cast<uint32_t>(bits);
        float a;
        std::memcpy(&a, &b, sizeof a);
        // Infinities and NaN are left out: their sines are NaN, and the byte comparison below
        // would depend on the payload.
        if (std::isfinite(a)) {
            angles.push_back(a);
        }
    }
    for (float a : angles) {
        for (const eng::Vec3& e : {eng::Vec3(a, 0, 0), eng::Vec3(0, 0, a), eng::Vec3(a, -0.0f, 0), eng::Vec3(a, 0, -0.0f),
                                   eng::Vec3(-0.0f, 0, a), eng::Vec3(0, -0.0f, a)}) {
            const eng::Quat got = eng::quatFromEuler(e);
            const eng::Quat want = product(e);
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << eng::toString(e) << " from " << a;
        }
    }
}

} // namespace
