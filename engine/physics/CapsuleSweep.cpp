#include "engine/physics/CapsuleSweep.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Start distances below this leave the normal undefined.
constexpr float kOnSurface = 1e-6f;

// The capsule's centre as a ray against the obstacle swept along the segment (every translate
// of the obstacle by -s * axis, s in -h..h) and rounded by the capsule's radius plus the
// obstacle's margin. That rounded sum is the union of its faces pushed out by the rounding,
// its edges as cylinders and its vertices as spheres; each part below lies inside it, together
// they cover its surface, so the first part the ray enters is the first contact. Each part
// knows which point of the segment (s) touches, which gives the contact point.
struct Query {
    btVector3 p;
    btVector3 d;
    btVector3 axis;
    float h;
    float radius;
    float rounding;

    float entry = 2.0f;
    btVector3 entryNormal{0.0f, 1.0f, 0.0f};
    float entryS = 0.0f;

    float start = 3.4e38f;
    btVector3 startNormal{0.0f, 1.0f, 0.0f};
    float startS = 0.0f;

    void touchAtStart(float distance, const btVector3& normal, float s)
    {
        if (distance < start) {
            start = distance;
            startNormal = normal;
            startS = s;
        }
    }

    void enter(float t, const btVector3& closest, float s)
    {
        if (t < 0.0f || t > 1.0f || t >= entry) {
            return;
        }
        const btVector3 n = p + d * t - closest;
        const float length = n.length();
        if (length < kOnSurface) {
            return;
        }
        entry = t;
        entryNormal = n / length;
        entryS = s;
    }

    void sphere(const btVector3& q, float s)
    {
        const btVector3 w = p - q;
        const float b = w.dot(d);
        if (b >= 0.0f) {
            return;
        }
        const float a = d.length2();
        const float disc = b * b - a * (w.length2() - rounding * rounding);
        if (disc >= 0.0f) {
            enter((-b - sqrtf(disc)) / a, q, s);
        }
    }

    // The segment q0..q1, whose ends touch at s0 and s1, rounded; its end spheres only when asked.
    void segment(const btVector3& q0, const btVector3& q1, float s0, float s1, bool ends = true)
    {
        const btVector3 e = q1 - q0;
        const float ee = e.length2();
        const btVector3 w = p - q0;
        const float u = ee > 0.0f ? std::clamp(w.dot(e) / ee, 0.0f, 1.0f) : 0.0f;
        const btVector3 gap = w - e * u;
        const float gap2 = gap.length2();
        if (gap2 <= rounding * rounding) {
            const float distance = sqrtf(gap2);
            touchAtStart(distance, distance > kOnSurface ? gap / distance : btVector3(0.0f, 1.0f, 0.0f), s0 + (s1 - s0) * u);
            return;
        }
        if (ee > 0.0f) {
            const float ed = e.dot(d) / ee;
            const float ew = e.dot(w) / ee;
            const btVector3 dp = d - e * ed;
            const btVector3 wp = w - e * ew;
            const float a = dp.length2();
            const float b = wp.dot(dp);
            if (a > 1e-12f && b < 0.0f) {
                const float disc = b * b - a * (wp.length2() - rounding * rounding);
                if (disc >= 0.0f) {
                    const float t = (-b - sqrtf(disc)) / a;
                    const float along = ew + t * ed;
                    if (along >= 0.0f && along <= 1.0f) {
                        enter(t, q0 + e * along, s0 + (s1 - s0) * along);
                    }
                }
            }
        }
        if (ends) {
            sphere(q0, s0);
            sphere(q1, s1);
        }
    }

    // A convex polygon pushed out both ways by the rounding; its rims are the segments'. The
    // touching s is s0 + k . (y - v[0]) at the polygon's point y.
    void polygon(const btVector3* v, int count, float s0, const btVector3& k)
    {
        btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
        const float length = n.length();
        if (length < 1e-9f) {
            return;
        }
        n /= length;
        const auto inside = [&](const btVector3& x) {
            for (int i = 0; i < count; ++i) {
                const btVector3& a = v[i];
                const btVector3& b = v[(i + 1) % count];
                if ((b - a).cross(x - a).dot(n) < 0.0f) {
                    return false;
                }
            }
            return true;
        };
        float distance = n.dot(p - v[0]);
        const btVector3 out = distance >= 0.0f ? n : -n;
        distance = std::abs(distance);
        if (distance <= rounding) {
            if (inside(p)) {
                touchAtStart(distance, out, s0 + k.dot(p - out * distance - v[0]));
            }
            return;
        }
        const float approach = -out.dot(d);
        if (approach <= 0.0f) {
            return;
        }
        const float t = (distance - rounding) / approach;
        if (t > 1.0f || t >= entry) {
            return;
        }
        const btVector3 y = p + d * t - out * rounding;
        if (inside(y)) {
            entry = t;
            entryNormal = out;
            entryS = s0 + k.dot(y - v[0]);
        }
    }

    // The parts that an obstacle's edge a..b gives: its two end translates and its sweep; the
    // translates' ends are the vertices' spheres.
    void edge(const btVector3& a, const btVector3& b)
    {
        const btVector3 up = axis * h;
        segment(a + up, b + up, -h, -h, false);
        segment(a - up, b - up, h, h, false);
        const btVector3 e = b - a;
        const btVector3 across = e - axis * axis.dot(e);
        const float across2 = across.length2();
        if (across2 < 1e-12f) {
            return;
        }
        const btVector3 sweep[4] = {a + up, b + up, b - up, a - up};
        polygon(sweep, 4, -h, across * (axis.dot(e) / across2) - axis);
    }

    void vertex(const btVector3& v) { segment(v + axis * h, v - axis * h, -h, h); }

    void face(const btVector3* v, int count)
    {
        const btVector3 zero(0.0f, 0.0f, 0.0f);
        btVector3 moved[4];
        for (const float s : {-h, h}) {
            for (int i = 0; i < count; ++i) {
                moved[i] = v[i] - axis * s;
            }
            polygon(moved, count, s, zero);
        }
    }

    SweepResult finish(SweepContact& contact) const
    {
        if (start <= rounding) {
            if (start < kOnSurface || startNormal.dot(d) >= 0.0f) {
                return start < kOnSurface ? SweepResult::Inside : SweepResult::Miss;
            }
            contact.fraction = 0.0f;
            contact.normal = startNormal;
            contact.point = p + axis * startS - startNormal * (start - (rounding - radius));
            return SweepResult::Hit;
        }
        if (entry > 1.0f) {
            return SweepResult::Miss;
        }
        contact.fraction = entry;
        contact.normal = entryNormal;
        contact.point = p + d * entry + axis * entryS - entryNormal * radius;
        return SweepResult::Hit;
    }
};

// The axis of the box frame that a direction lies along, or -1.
int alignedAxis(const btVector3& direction)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(direction[(i + 1) % 3]) < 1e-6f && std::abs(direction[(i + 2) % 3]) < 1e-6f) {
            return i;
        }
    }
    return -1;
}

Query makeQuery(const btVector3& p, const btVector3& d, const btVector3& axis, const CapsuleMotion& motion, float margin)
{
    return Query{p, d, axis, motion.halfSegment, motion.radius, motion.radius + margin};
}

} // namespace

SweepResult sweepCapsuleTriangle(const CapsuleMotion& motion, const btVector3* triangle, float margin, SweepContact& contact)
{
    const btVector3 axis(0.0f, 1.0f, 0.0f);
    Query q = makeQuery(motion.center, motion.delta, axis, motion, margin);
    // The segment through the triangle itself.
    const btVector3 n = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
    const float below = n.dot(motion.center - axis * motion.halfSegment - triangle[0]);
    const float above = n.dot(motion.center + axis * motion.halfSegment - triangle[0]);
    if (below * above <= 0.0f && below != above) {
        const btVector3 x = motion.center + axis * (motion.halfSegment * (2.0f * below / (below - above) - 1.0f));
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            inside = inside && (triangle[(i + 1) % 3] - triangle[i]).cross(x - triangle[i]).dot(n) >= 0.0f;
        }
        if (inside) {
            return SweepResult::Inside;
        }
    }
    q.face(triangle, 3);
    for (int i = 0; i < 3; ++i) {
        q.edge(triangle[i], triangle[(i + 1) % 3]);
        q.vertex(triangle[i]);
    }
    return q.finish(contact);
}

SweepResult sweepCapsuleBox(const CapsuleMotion& motion, const btTransform& box, const btVector3& halfExtents, float margin,
    SweepContact& contact)
{
    const btMatrix3x3& basis = box.getBasis();
    const btVector3 axis = basis.transpose() * btVector3(0.0f, 1.0f, 0.0f);
    const btVector3 p = basis.transpose() * (motion.center - box.getOrigin());
    const btVector3 d = basis.transpose() * motion.delta;
    const btVector3& e = halfExtents;
    // The segment through the box itself.
    float lo = -motion.halfSegment;
    float hi = motion.halfSegment;
    for (int i = 0; i < 3 && lo <= hi; ++i) {
        if (std::abs(axis[i]) < 1e-9f) {
            lo = std::abs(p[i]) > e[i] ? hi + 1.0f : lo;
            continue;
        }
        const float a = (-e[i] - p[i]) / axis[i];
        const float b = (e[i] - p[i]) / axis[i];
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    }
    if (lo <= hi) {
        return SweepResult::Inside;
    }
    // Faces as corner quads, each in order around it.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const auto corner = [](const btVector3& half, int i) {
        return btVector3((i & 1) ? half.x() : -half.x(), (i & 2) ? half.y() : -half.y(), (i & 4) ? half.z() : -half.z());
    };
    const int along = alignedAxis(axis);
    if (along >= 0) {
        // The segment lies along an axis of the box: the box swept along it is a longer box, which
        // the centre meets as a sphere of the rounding.
        btVector3 longer = e;
        longer[along] += motion.halfSegment;
        Query q = makeQuery(p, d, axis, motion, margin);
        q.h = 0.0f;
        btVector3 corners[8];
        for (int i = 0; i < 8; ++i) {
            corners[i] = corner(longer, i);
            q.sphere(corners[i], 0.0f);
        }
        for (int i = 0; i < 8; ++i) {
            for (const int bit : {1, 2, 4}) {
                if ((i & bit) == 0) {
                    q.segment(corners[i], corners[i | bit], 0.0f, 0.0f, false);
                }
            }
        }
        for (const auto& f : kFaces) {
            const btVector3 quad[4] = {corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]};
            q.polygon(quad, 4, 0.0f, btVector3(0.0f, 0.0f, 0.0f));
        }
        const SweepResult result = q.finish(contact);
        if (result == SweepResult::Hit) {
            // The point of the segment that touches: its middle where the box's side allows.
            const float y = contact.point[along] - contact.normal[along] * margin;
            const float h = motion.halfSegment;
            const float u = std::clamp(0.0f, std::max(-h, -e[along] - y), std::min(h, e[along] - y));
            contact.point += axis * (u * axis[along]);
            contact.normal = basis * contact.normal;
            contact.point = box * contact.point;
        }
        return result;
    }
    Query q = makeQuery(p, d, axis, motion, margin);
    btVector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = corner(e, i);
        q.vertex(corners[i]);
    }
    for (int i = 0; i < 8; ++i) {
        for (const int bit : {1, 2, 4}) {
            if ((i & bit) == 0) {
                q.edge(corners[i], corners[i | bit]);
            }
        }
    }
    for (const auto& f : kFaces) {
        const btVector3 quad[4] = {corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]};
        q.face(quad, 4);
    }
    const SweepResult result = q.finish(contact);
    if (result == SweepResult::Hit) {
        contact.normal = basis * contact.normal;
        contact.point = box * contact.point;
    }
    return result;
}

} // namespace eng
