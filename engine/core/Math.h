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

inline Quat identityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
Quat quatFromEuler(const Vec3& degrees);
// 1 / sqrt(d), as glm::normalize works it out, for every float d from kNearUnitSteps floats below
// 1 to kNearUnitSteps above.
struct NearUnitInverses {
    static constexpr uint32_t kUnitBits = 0x3f800000u;
    static constexpr uint32_t kNearUnitSteps = 64;
    NearUnitInverses();
    std::array<float, 2 * kNearUnitSteps + 1> inverse{};
};

inline const NearUnitInverses& nearUnitInverses()
{
    static const NearUnitInverses table;
    return table;
}

// glm::normalize(q) to the bit. A quaternion within a few rounding steps of unit length (a unit
// rotation turned by another) takes its inverse length from a table instead of a root and a division.
inline Quat normalizeRotation(const Quat& q)
{
    const float d = glm::dot(q, q);
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const uint32_t slot = bits - (NearUnitInverses::kUnitBits - NearUnitInverses::kNearUnitSteps);
    if (slot > 2 * NearUnitInverses::kNearUnitSteps) {
        return glm::normalize(q);
    }
    const float inverse = nearUnitInverses().inverse[slot];
    return Quat(q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse);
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
