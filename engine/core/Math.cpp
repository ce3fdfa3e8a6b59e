/*
 * Converts rotations between Euler degrees, quaternions and directions, and blends rotations and
 * vectors. Euler angles go through a small cache kept per thread, and a miss computes the product
 * of three axis turns or a shortcut for a turn about one axis. The way back reads the angles from
 * a matrix. Directions too short or too closely aligned to define a turn take fallback branches.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

// Yaw * pitch * roll from Euler degrees.
Quat eulerProduct(const Vec3& degrees)
{
    const Vec3 r = degrees * kDegToRad;
    // A turn about y alone (no pitch, no roll, under 180 degrees) skips the two identity factors:
    // the same bits as the product below, zero signs included.
    if (degrees.x == 0.0f && degrees.z == 0.0f && !std::signbit(degrees.x) && !std::signbit(degrees.z)) {
        const float s = std::sin(r.y * 0.5f);
        const float c = std::cos(r.y * 0.5f);
        if (c > 0.0f) {
            // Adding 0.0f turns a sine of -0 into +0, which a yaw of -0 would otherwise leave in
            // y.
            return Quat(c, 0.0f, 0.0f + s, 0.0f);
        }
    }
    // A turn about x alone or about z alone, likewise, where neither factor of its own turn is zero.
    const bool noYaw = degrees.y == 0.0f && !std::signbit(degrees.y);
    if (noYaw && degrees.z == 0.0f && !std::signbit(degrees.z)) {
        const float s = std::sin(r.x * 0.5f);
        const float c = std::cos(r.x * 0.5f);
        if (s != 0.0f && c != 0.0f) {
            return Quat(c, s, 0.0f, 0.0f);
        }
    }
    if (noYaw && degrees.x == 0.0f && !std::signbit(degrees.x)) {
        const float s = std::sin(r.z * 0.5f);
        const float c = std::cos(r.z * 0.5f);
        if (s != 0.0f && c != 0.0f) {
            return Quat(c, 0.0f, 0.0f, s);
        }
    }
    const Quat yaw = glm::angleAxis(r.y, axis::up);
    const Quat pitch = glm::angleAxis(r.x, axis::right);
    const Quat roll = glm::angleAxis(r.z, axis::forward);
    return yaw * pitch * roll;
}

// Recent turns by the bits of their angles: spinners and poses ask the same angles frame after frame.
struct RecentTurn {
    uint32_t bits[3] = {0, 0, 0};
    Quat turn{1.0f, 0.0f, 0.0f, 0.0f}; // the turn of (0, 0, 0)
};
constexpr uint32_t kRecentTurnSlots = 64;
thread_local RecentTurn recentTurns[kRecentTurnSlots];

} // namespace

Quat quatFromEuler(const Vec3& degrees)
{
    uint32_t bits[3];
    std::memcpy(bits, &degrees.x, sizeof(float));
    std::memcpy(bits + 1, &degrees.y, sizeof(float));
    std::memcpy(bits + 2, &degrees.z, sizeof(float));
    // The shift keeps the top 6 bits, 0 to 63, so it must change together with kRecentTurnSlots.
    const uint32_t slot = ((bits[0] * 0x9e3779b1u) ^ (bits[1] * 0x85ebca77u) ^ (bits[2] * 0xc2b2ae3du)) >> 26;
    RecentTurn& recent = recentTurns[slot];
    // Angles that share a slot overwrite each other, so all three are compared in full. Comparing
    // bits also keeps 0 and -0 apart.
    if (recent.bits[0] != bits[0] || recent.bits[1] != bits[1] || recent.bits[2] != bits[2]) {
        std::memcpy(recent.bits, bits, sizeof bits);
        recent.turn = eulerProduct(degrees);
    }
    return recent.turn;
}

Float4 normalizeFarFromUnit(Float4 q) { return toFloat4(glm::normalize(toQuat(q))); }

static float wrapDegrees(float d)
{
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added; this brings it to 0.
    if (d >= 360.0f) {
        d -= 360.0f;
    }
    return d;
}

Vec3 eulerFromQuat(const Quat& q)
{
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[column][row]; R = Ry * Rx * Rz.
    const float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw;
    float roll;
    // Near a pitch of 90 degrees up or down, from about 89.7, the entries read here shrink towards
    // zero. Yaw and roll then turn about the same line, so the other branch sets roll to 0 and
    // gives yaw the whole turn.
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    return {wrapDegrees(pitch * kRadToDeg), wrapDegrees(yaw * kRadToDeg), wrapDegrees(roll * kRadToDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up)
{
    if (glm::length(forward) < 1e-6f) {
        return identityQuat();
    }
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // With `up` along `forward` the cross product vanishes. For a forward of (0, 1, 0) the
    // substitute is axis::right, which gives r = (0, 0, 1) and u = (1, 0, 0).
    if (glm::length(r) < 1e-6f) {
        r = glm::cross(std::abs(f.y) < 0.99f ? axis::up : axis::right, f);
    }
    r = glm::normalize(r);
    // f and r are perpendicular unit vectors, so u has unit length without another normalize.
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to)
{
    const float lf = glm::length(from);
    const float lt = glm::length(to);
    if (lf < 1e-6f || lt < 1e-6f) {
        return identityQuat();
    }
    const Vec3 a = from / lf;
    const Vec3 b = to / lt;
    const float d = glm::dot(a, b);
    // Directions less than about 0.08 degrees apart count as equal.
    if (d > 0.999999f) {
        return identityQuat();
    }
    // For opposite directions 1 + d and the cross product both approach zero and leave no axis.
    // Any perpendicular axis serves for the half turn; axis::up steps in when `a` lies along x.
    if (d < -0.999999f) {
        Vec3 ortho = glm::cross(axis::right, a);
        if (glm::length(ortho) < 1e-6f) {
            ortho = glm::cross(axis::up, a);
        }
        return glm::angleAxis(glm::pi<float>(), glm::normalize(ortho));
    }
    const Vec3 c = glm::cross(a, b);
    // This is the half-angle quaternion before scaling: from x to y, d = 0 and c = (0, 0, 1), so w
    // and z both become 0.707, a quarter turn about z.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// glm::slerp takes the shorter arc itself, so no sign is turned here.
Quat slerpClamped(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Quat nlerpClamped(const Quat& a, const Quat& b, float t)
{
    t = clamp01(t);
    // b and -b are the same rotation; a negative dot means -b is nearer to a.
    const Quat target = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(Quat(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t, a.y + (target.y - a.y) * t,
                               a.z + (target.z - a.z) * t));
}

// At t = 1 this gives a + (b - a), which rounding can leave slightly off b.
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }

std::string toString(const Vec3& v)
{
    char buf[96];
    // %g keeps six significant digits, so 1234567 prints as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g,%g,%g", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

} // namespace eng
