#pragma once
#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace eng {

// An upright capsule (its segment along +y) moving by a straight offset.
struct CapsuleMotion {
    btVector3 center;
    float halfSegment; // from the centre to either sphere centre
    float radius;
    btVector3 delta;
};

// First contact: fraction of the offset in 0..1, normal from the obstacle towards the capsule,
// point on the obstacle's surface (its margin included).
struct SweepContact {
    float fraction = 1.0f;
    btVector3 normal{0.0f, 1.0f, 0.0f};
    btVector3 point{0.0f, 0.0f, 0.0f};
};

// Inside: the capsule's segment already passes through the obstacle's core, where no single
// normal stands; such a start is left to the general cast.
enum class SweepResult { Miss, Hit, Inside };

// Against a triangle rounded by its margin. A start touching the obstacle hits at 0 when the
// capsule moves towards it and misses when it moves away.
SweepResult sweepCapsuleTriangle(const CapsuleMotion& motion, const btVector3* triangle, float margin, SweepContact& contact);
// Against a box of those half extents (without its margin) rounded by the margin.
SweepResult sweepCapsuleBox(const CapsuleMotion& motion, const btTransform& box, const btVector3& halfExtents, float margin,
    SweepContact& contact);

} // namespace eng
