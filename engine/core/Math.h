#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// World axes: y up, z forward, x right. A positive yaw turns +z towards +x; Euler angles are
// degrees (x pitch, y yaw, z roll) applied roll first, then pitch, then yaw.
namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace axis {
inline constexpr Vec3 right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 forward{0.0f, 0.0f, 1.0f};
} // namespace axis

// Axes a rotation or a force is given in: the object's own, or the world's.
enum class Space { Self, World };

inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

// The bits of a float.
inline uint32_t floatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline Quat identityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
Quat quatFromEuler(const Vec3& degrees);
// The largest integer whose square is at most n.
constexpr uint64_t integerRoot(uint64_t n)
{
    uint64_t x = n;
    uint64_t y = (x + 1) / 2;
    while (y < x) {
        x = y;
        y = (x + n / x) / 2;
    }
    return x;
}

// 1 / sqrt(d) for the positive normal float d with these bits, rounded as float arithmetic rounds
// the root and the division, at compile time: the root by integers, to the nearest even float.
constexpr float inverseRoot(uint32_t bits)
{
    uint64_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    int exponent = static_cast<int>((bits >> 23) & 0xffu) - 150;
    if (exponent % 2 != 0) {
        mantissa *= 2;
        exponent -= 1;
    }
    // root = floor(sqrt(mantissa) * 2^14), 26 or 27 bits; a remainder breaks a tie upwards.
    const uint64_t scaled = mantissa << 28;
    const uint64_t root = integerRoot(scaled);
    const bool inexact = root * root != scaled;
    const int shift = root >= (uint64_t{1} << 26) ? 3 : 2;
    uint64_t kept = root >> shift;
    const uint64_t dropped = root & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (dropped > half || (dropped == half && (inexact || (kept & 1u) != 0))) {
        ++kept;
    }
    float rounded = static_cast<float>(kept);
    for (int e = exponent / 2 + shift - 14; e > 0; --e) {
        rounded *= 2.0f;
    }
    for (int e = exponent / 2 + shift - 14; e < 0; ++e) {
        rounded *= 0.5f;
    }
    return 1.0f / rounded;
}

// 1 / sqrt(d), as glm::normalize works it out, for every float d from kNearUnitSteps floats below
// 1 to kNearUnitSteps above.
struct NearUnitInverses {
    static constexpr uint32_t kUnitBits = 0x3f800000u;
    static constexpr uint32_t kNearUnitSteps = 64;
    constexpr NearUnitInverses()
    {
        for (uint32_t i = 0; i < inverse.size(); ++i) {
            inverse[i] = inverseRoot(kUnitBits - kNearUnitSteps + i);
        }
    }
    std::array<float, 2 * kNearUnitSteps + 1> inverse{};
};

inline constexpr NearUnitInverses kNearUnitInverses{};

// Four floats in a GCC or Clang vector (SSE on the desktop, SIMD128 in the browser), in a
// quaternion's memory order x, y, z, w.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
static_assert(sizeof(Quat) == sizeof(Float4), "a quaternion is four floats");

inline Float4 toFloat4(const Quat& q)
{
    Float4 v;
    std::memcpy(&v, &q, sizeof v);
    return v;
}

inline Quat toQuat(const Float4& v)
{
    Quat q;
    std::memcpy(&q, &v, sizeof q);
    return q;
}

// The vector with the sign of its w lane turned: the same as negating that lane's float.
inline Float4 negateW(const Float4& v) { return (Float4)((Int4)v ^ Int4{0, 0, 0, INT32_MIN}); }

// glm's p * q to the bit, four lanes at a time: every lane takes the same products in the same
// order and adds them in the same order (a - b as a + (-b), which IEEE makes the same).
inline Float4 multiplyRotations(const Float4& p, const Float4& q)
{
    const Float4 ww = __builtin_shufflevector(p, p, 3, 3, 3, 3) * q;
    const Float4 xw = __builtin_shufflevector(p, p, 0, 1, 2, 0) * __builtin_shufflevector(q, q, 3, 3, 3, 0);
    const Float4 yz = __builtin_shufflevector(p, p, 1, 2, 0, 1) * __builtin_shufflevector(q, q, 2, 0, 1, 1);
    const Float4 zy = __builtin_shufflevector(p, p, 2, 0, 1, 2) * __builtin_shufflevector(q, q, 1, 2, 0, 2);
    return ww + negateW(xw) + negateW(yz) - zy;
}

inline Quat multiplyRotations(const Quat& p, const Quat& q) { return toQuat(multiplyRotations(toFloat4(p), toFloat4(q))); }

// glm::dot(q, q) to the bit: (w w + x x) + (y y + z z).
inline float squaredLength(const Float4& q)
{
    const Float4 s = q * q;
    return (s[3] + s[0]) + (s[1] + s[2]);
}

// glm::normalize(q), for a quaternion whose squared length the table below does not hold.
Float4 normalizeFarFromUnit(Float4 q);

// glm::normalize(q) to the bit. A quaternion within a few rounding steps of unit length (a unit
// rotation turned by another) takes its inverse length from a table instead of a root and a division.
inline Float4 normalizeRotation(const Float4& q)
{
    const float d = squaredLength(q);
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const uint32_t slot = bits - (NearUnitInverses::kUnitBits - NearUnitInverses::kNearUnitSteps);
    if (slot > 2 * NearUnitInverses::kNearUnitSteps) {
        return normalizeFarFromUnit(q);
    }
    return q * kNearUnitInverses.inverse[slot];
}

inline Quat normalizeRotation(const Quat& q) { return toQuat(normalizeRotation(toFloat4(q))); }

// glm::inverse(q) to the bit: the conjugate divided by the squared length.
inline Quat invertRotation(const Quat& q)
{
    const Float4 v = toFloat4(q);
    const Float4 conjugate = (Float4)((Int4)v ^ Int4{INT32_MIN, INT32_MIN, INT32_MIN, 0});
    return toQuat(conjugate / squaredLength(v));
}
// Euler angles in degrees, each in [0, 360), of a rotation; the inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);
// Rotation whose forward axis points along `forward` with its up axis towards `up`.
Quat lookRotation(const Vec3& forward, const Vec3& up = axis::up);
// Shortest rotation that turns direction `from` onto direction `to`.
Quat fromToRotation(const Vec3& from, const Vec3& to);
// Spherical interpolation with t clamped to 0 ... 1.
Quat slerpClamped(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation with t clamped to 0 ... 1, along the shorter arc.
Quat nlerpClamped(const Quat& a, const Quat& b, float t);
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
float lerpClamped(float a, float b, float t);
float clamp01(float t);

// Text form of a vector, "x,y,z", as the scenario runner prints it.
std::string toString(const Vec3& v);

} // namespace eng
