/*
 * Simulates a vehicle as one rigid body carried by rays, one for each wheel. A step casts the
 * rays, turns the compression into spring and damper forces, pushes the chassis up, then works out
 * side and forward impulses limited by grip, and finally rolls the wheels. The order matters,
 * because friction needs this step's contacts and suspension forces and sees the velocity the
 * suspension push has already changed. The friction arithmetic runs on four wheels at a time, and
 * its results go into arrays that run parallel to the wheel list.
 */
#include "engine/vehicle/RaycastVehicle.h"

#include "engine/vehicle/VehicleRaycaster.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kSideDamping = 0.2f;      // share of the sideways speed a step's side impulse takes out
constexpr float kForwardShare = 0.5f;     // weight of the drive and brake impulse against the grip
constexpr float kSteepRay = -0.1f;        // ray cosines on the ground above it are clipped
constexpr float kAirborneSpinKeep = 0.99f;  // a wheel in the air keeps this share of its roll a step

// Bullet's matrices are indexed by row, so this gathers one of the body's axes in world space: 0
// is used as right, 1 as up, 2 as forward.
btVector3 column(const btMatrix3x3& basis, int i) { return btVector3(basis[0][i], basis[1][i], basis[2][i]); }

// Four wheels side by side: each lane does one wheel's arithmetic, operation for operation.
constexpr size_t kLanes = 4;
using Lanes = float __attribute__((vector_size(16)));
using Mask = int32_t __attribute__((vector_size(16)));  // all bits set for true

Lanes splat(float v) { return Lanes{v, v, v, v}; }
// Selects bit by bit without branching. Both inputs have already been computed, so a lane may hold
// infinity or not-a-number on the side that is not picked.
Lanes pick(Mask m, Lanes yes, Lanes no) { return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(yes) & m) | (reinterpret_cast<Mask>(no) & ~m)); }

struct Lane3 {
    Lanes x;
    Lanes y;
    Lanes z;

    static Lane3 of(const btVector3& v) { return {splat(v.x()), splat(v.y()), splat(v.z())}; }
    btVector3 get(size_t lane) const { return btVector3(x[lane], y[lane], z[lane]); }
    Lane3 operator+(const Lane3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Lane3 operator-(const Lane3& o) const { return {x - o.x, y - o.y, z - o.z}; }
};

Lane3 pick(Mask m, const Lane3& yes, const Lane3& no) { return {pick(m, yes.x, no.x), pick(m, yes.y, no.y), pick(m, yes.z, no.z)}; }
// As btVector3's, in its order.
Lanes dot(const Lane3& a, const Lane3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Lane3 cross(const Lane3& a, const Lane3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Lane3 normalized(const Lane3& v)
{
    const Lanes squared = dot(v, v);
    const Lanes inverse = splat(1.0f)
        / Lanes{std::sqrt(squared[0]), std::sqrt(squared[1]), std::sqrt(squared[2]), std::sqrt(squared[3])};
    return {v.x * inverse, v.y * inverse, v.z * inverse};
}

// What the grip works from, for up to four wheels; lanes past the last wheel are a wheel in the air.
struct WheelLanes {
    Mask contact;
    Mask straight;  // no steering
    Lanes cos;
    Lanes sin;
    Lane3 normal;
    Lane3 point;
    Lanes engineForce;
    Lanes brake;
    Lanes grip;  // the most impulse the ground gives this step
};

// Gathers the fields of wheels `first` to `first` + 3 into lanes. `turns` must be as long as
// `wheels`. With six wheels and `first` at 4, lanes 0 and 1 are wheels 4 and 5, and lanes 2 and 3
// read the default wheel.
template <class Turn>
WheelLanes lanesOf(const std::vector<RaycastWheel>& wheels, const std::vector<Turn>& turns, size_t first, float dt)
{
    static const RaycastWheel air{};
    static const Turn straight{};
    const RaycastWheel* w[kLanes];
    const Turn* t[kLanes];
    for (size_t l = 0; l < kLanes; ++l) {
        const bool real = first + l < wheels.size();
        w[l] = real ? &wheels[first + l] : &air;
        t[l] = real ? &turns[first + l] : &straight;
    }
    auto lanes = [&](auto field) { return Lanes{field(*w[0]), field(*w[1]), field(*w[2]), field(*w[3])}; };
    auto mask = [&](auto test) { return Mask{test(*w[0]), test(*w[1]), test(*w[2]), test(*w[3])}; };
    WheelLanes in;
    // -1 has all its bits set, which is what `pick` needs for true.
    in.contact = mask([](const RaycastWheel& x) { return x.inContact ? -1 : 0; });
    in.straight = mask([](const RaycastWheel& x) { return x.steering == 0.0f ? -1 : 0; });
    in.cos = Lanes{t[0]->cos, t[1]->cos, t[2]->cos, t[3]->cos};
    in.sin = Lanes{t[0]->sin, t[1]->sin, t[2]->sin, t[3]->sin};
    in.normal = {lanes([](const RaycastWheel& x) { return x.contactNormal.x(); }),
        lanes([](const RaycastWheel& x) { return x.contactNormal.y(); }),
        lanes([](const RaycastWheel& x) { return x.contactNormal.z(); })};
    in.point = {lanes([](const RaycastWheel& x) { return x.contactPoint.x(); }),
        lanes([](const RaycastWheel& x) { return x.contactPoint.y(); }),
        lanes([](const RaycastWheel& x) { return x.contactPoint.z(); })};
    in.engineForce = lanes([](const RaycastWheel& x) { return x.engineForce; });
    in.brake = lanes([](const RaycastWheel& x) { return x.brake; });
    // Force times time times the friction factor: 3000 over 0.02 s at 1.5 allows an impulse of 90.
    // The suspension force is used before maxSuspensionForce caps it, as that cap applies only to
    // the push in `step`.
    in.grip = lanes([dt](const RaycastWheel& x) { return x.suspensionForce * dt * x.frictionSlip; });
    return in;
}

} // namespace

RaycastVehicle::RaycastVehicle(btRigidBody& chassis, VehicleRaycaster& raycaster)
    : chassis_(chassis)
    , raycaster_(raycaster)
{
}

// Stores a copy and returns a reference to it, which a later addWheel can invalidate when the list
// grows.
RaycastWheel& RaycastVehicle::addWheel(const RaycastWheel& wheel)
{
    wheels_.push_back(wheel);
    // The arrays are indexed by wheel number, so they must grow together with `wheels_`.
    turns_.resize(wheels_.size());
    axle_.resize(wheels_.size());
    heading_.resize(wheels_.size());
    sideImpulse_.resize(wheels_.size());
    forwardImpulse_.resize(wheels_.size());
    const btTransform& pose = chassis_.getCenterOfMassTransform();
    RaycastWheel& added = wheels_.back();
    // Gives the wheel a sensible place and normal before the first step casts its ray.
    added.hardPoint = pose(added.connection);
    added.contactNormal = column(pose.getBasis(), 1);
    return added;
}

// Puts the springs at their rest length with no motion, the same values a wheel gets when its ray
// misses.
void RaycastVehicle::resetSuspension()
{
    const btVector3 up = column(chassis_.getCenterOfMassTransform().getBasis(), 1);
    for (RaycastWheel& w : wheels_) {
        w.suspensionLength = w.restLength;
        w.relativeVelocity = 0.0f;
        w.contactNormal = up;
        w.clippedInvContactDot = 1.0f;
    }
}

// Casts from the mounting point along `down` for the rest length plus the radius, and fills in the
// contact fields that the suspension and friction read.
void RaycastVehicle::castWheel(RaycastWheel& w, const btVector3& down)
{
    const btTransform& pose = chassis_.getCenterOfMassTransform();
    w.hardPoint = pose(w.connection);
    const float length = w.restLength + w.radius;
    const btVector3 to = w.hardPoint + down * length;
    // Stands in as the contact point when the ray misses.
    w.contactPoint = to;
    btVehicleRaycaster::btVehicleRaycasterResult hit;
    w.inContact = raycaster_.castRay(w.hardPoint, to, hit) != nullptr;
    if (!w.inContact) {
        w.suspensionLength = w.restLength;
        w.relativeVelocity = 0.0f;
        w.contactNormal = -down;
        w.clippedInvContactDot = 1.0f;
        return;
    }
    w.contactNormal = hit.m_hitNormalInWorld;
    // With rest length 0.5 and radius 0.3 the ray is 0.8 long. A hit at fraction 0.75 is 0.6 away,
    // which leaves a suspension length of 0.3, provided `travel` is at least 0.2.
    w.suspensionLength = std::clamp(hit.m_distFraction * length - w.radius, w.restLength - w.travel, w.restLength + w.travel);
    w.contactPoint = hit.m_hitPointInWorld;
    const float denominator = w.contactNormal.dot(down);
    // The normal is almost at right angles to the ray, or faces away from it. Dividing by so small
    // a cosine would blow up the spring force, so the factor stops at 10 and damping is left out.
    if (denominator >= kSteepRay) {
        w.relativeVelocity = 0.0f;
        w.clippedInvContactDot = 1.0f / -kSteepRay;
        return;
    }
    const btVector3 velocity = chassis_.getVelocityInLocalPoint(w.contactPoint - chassis_.getCenterOfMassPosition());
    // 1 on ground square to the ray, 2 where the cosine is -0.5: the spring counts for more on a
    // slope.
    const float inv = -1.0f / denominator;
    // Negative while the chassis moves towards the ground, which is how `updateSuspension` tells
    // compression from rebound.
    w.relativeVelocity = w.contactNormal.dot(velocity) * inv;
    w.clippedInvContactDot = inv;
}

void RaycastVehicle::updateSuspension()
{
    // Stiffness and damping are given per unit of mass. The chassis must be dynamic, since a fixed
    // body has an inverse mass of 0.
    const float mass = 1.0f / chassis_.getInvMass();
    for (RaycastWheel& w : wheels_) {
        if (!w.inContact) {
            w.suspensionForce = 0.0f;
            continue;
        }
        // Stiffness 20, a compression of 0.2, a factor of 1 and a mass of 1000 give 4000 when
        // nothing is moving.
        float force = w.stiffness * (w.restLength - w.suspensionLength) * w.clippedInvContactDot;
        force -= (w.relativeVelocity < 0.0f ? w.dampingCompression : w.dampingRelaxation) * w.relativeVelocity;
        // The spring only pushes; without this limit a fast rebound would pull the chassis to the
        // ground.
        w.suspensionForce = std::max(0.0f, force * mass);
    }
}

// Works out every wheel's impulses from the same chassis velocity, scales down those that exceed
// the grip, then applies them. `up`, `right` and `forward` are the chassis axes in world space.
void RaycastVehicle::updateFriction(float dt, const btVector3& up, const btVector3& right, const btVector3& forward)
{
    const btVector3 com = chassis_.getCenterOfMassPosition();
    const btMatrix3x3& basis = chassis_.getCenterOfMassTransform().getBasis();
    const btMatrix3x3& tensor = chassis_.getInvInertiaTensorWorld();
    const btVector3& inertia = chassis_.getInvInertiaDiagLocal();
    const btVector3& linear = chassis_.getLinearVelocity();
    const btVector3& angular = chassis_.getAngularVelocity();
    const float invMass = chassis_.getInvMass();
    // Counted over all the wheels beforehand, because each group of four divides by the full
    // number.
    int grounded = 0;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const RaycastWheel& w = wheels_[i];
        grounded += w.inContact ? 1 : 0;
        // the steering's turn of the axle about the chassis' up
        SteerTurn& turn = turns_[i];
        // The cosine and sine are recomputed only when the angle has changed. A wheel in the air
        // may keep an old turn, as its impulses are zero anyway.
        if (w.inContact && turn.angle != w.steering) {
            turn = {w.steering, std::cos(w.steering), std::sin(w.steering)};
        }
    }

    bool sliding = false;
    for (size_t first = 0; first < wheels_.size(); first += kLanes) {
        const WheelLanes in = lanesOf(wheels_, turns_, first, dt);
        const Lane3 n = in.normal;

        // the axle along the ground, and the heading across it
        const Lane3 straight{-splat(right.x()), -splat(right.y()), -splat(right.z())};
        // A positive angle swings the heading from `forward` towards `right`.
        const Lane3 turned{splat(right.x()) * -in.cos + splat(forward.x()) * in.sin,
            splat(right.y()) * -in.cos + splat(forward.y()) * in.sin,
            splat(right.z()) * -in.cos + splat(forward.z()) * in.sin};
        Lane3 axle = pick(in.straight, straight, turned);
        const Lanes along = dot(axle, n);
        // Removes the part along the normal, so the axle lies in the ground plane and the side
        // impulse does not lift the chassis.
        axle = Lane3{axle.x - n.x * along, axle.y - n.y * along, axle.z - n.z * along};
        axle = normalized(axle);
        const Lane3 heading = normalized(cross(n, axle));

        // side impulse that takes out a share of the contact's sideways speed
        const Lane3 arm = in.point - Lane3::of(com);
        const Lane3 velocity = Lane3::of(linear) + cross(Lane3::of(angular), arm);
        const Lane3 twist = cross(arm, axle);
        // The twist in the chassis' own axes, where the inverse inertia is diagonal.
        const Lane3 local{splat(basis[0][0]) * twist.x + splat(basis[1][0]) * twist.y + splat(basis[2][0]) * twist.z,
            splat(basis[0][1]) * twist.x + splat(basis[1][1]) * twist.y + splat(basis[2][1]) * twist.z,
            splat(basis[0][2]) * twist.x + splat(basis[1][2]) * twist.y + splat(basis[2][2]) * twist.z};
        const Lane3 weighted{splat(inertia.x()) * local.x, splat(inertia.y()) * local.y, splat(inertia.z()) * local.z};
        // The speed that a unit impulse along the axle gives the contact point, from both linear
        // and turning motion. At 0.001, a sideways speed of 2 calls for an impulse of -400 once
        // the damping share is applied.
        const Lanes diagonal = splat(invMass) + dot(weighted, local);
        const Lanes side = pick(in.contact, splat(-kSideDamping) * dot(axle, velocity) * (splat(1.0f) / diagonal), splat(0.0f));

        // the impulse that stops the wheel's rolling, shared by the grounded wheels, up to the brake
        const Lane3 spin = cross(arm, heading);
        const Lane3 turnedSpin{splat(tensor[0][0]) * spin.x + splat(tensor[1][0]) * spin.y + splat(tensor[2][0]) * spin.z,
            splat(tensor[0][1]) * spin.x + splat(tensor[1][1]) * spin.y + splat(tensor[2][1]) * spin.z,
            splat(tensor[0][2]) * spin.x + splat(tensor[1][2]) * spin.y + splat(tensor[2][2]) * spin.z};
        const Lanes denominator = splat(invMass) + dot(heading, cross(turnedSpin, arm));
        // With no wheel on the ground this divides by zero, but the contact mask below then
        // replaces the result with 0.
        Lanes stopping = -dot(heading, velocity) * (splat(1.0f) / denominator) / splat(static_cast<float>(grounded));
        // The brake is a limit on the impulse in either direction, so a brake of 0 lets the wheel
        // roll freely.
        stopping = pick(stopping < -in.brake, -in.brake, stopping);
        stopping = pick(in.brake < stopping, in.brake, stopping);
        // Any drive force takes the place of braking: a wheel with a nonzero engineForce ignores
        // its brake.
        const Lanes rolling = pick(in.contact,
            pick(in.engineForce != splat(0.0f), in.engineForce * splat(dt), stopping), splat(0.0f));

        const Lanes x = rolling * splat(kForwardShare);
        const Lanes wanted = x * x + side * side;
        // Squares are compared, so a root is needed only for the wheels that slide.
        const Mask slides = in.contact & (wanted > in.grip * in.grip);
        // Stops at the last wheel, so the filler lanes are not written back.
        for (size_t l = 0; l < kLanes && first + l < wheels_.size(); ++l) {
            const size_t i = first + l;
            RaycastWheel& w = wheels_[i];
            axle_[i] = axle.get(l);
            heading_[i] = heading.get(l);
            sideImpulse_[i] = side[l];
            forwardImpulse_[i] = rolling[l];
            w.skid = 1.0f;
            if (slides[l] != 0) {
                sliding = true;
                // A forward impulse of 60 counts as 30 and joins a side impulse of 40 to make 50.
                // With a grip of 25 the skid is 0.5, and the impulses become 30 and 20, which just
                // fit the grip.
                w.skid = in.grip[l] / std::sqrt(wanted[l]);
            }
        }
    }
    if (sliding) {
        for (size_t i = 0; i < wheels_.size(); ++i) {
            if (sideImpulse_[i] != 0.0f && wheels_[i].skid < 1.0f) {
                forwardImpulse_[i] *= wheels_[i].skid;
                sideImpulse_[i] *= wheels_[i].skid;
            }
        }
    }

    // Applied only now because applyImpulse changes the velocity that the groups above read.
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const RaycastWheel& w = wheels_[i];
        btVector3 arm = w.contactPoint - com;
        if (forwardImpulse_[i] != 0.0f) {
            chassis_.applyImpulse(heading_[i] * forwardImpulse_[i], arm);
        }
        // The forward impulse has used the full arm by now, so it can be changed. With the ground
        // 0.5 below the centre and a roll influence of 0.1, the height goes from -0.5 to -0.05,
        // which leaves the side force little leverage to tip the vehicle.
        if (sideImpulse_[i] != 0.0f) {
            // the side grip pushes at the roll influence's share of the height between the centre and the ground
            arm -= up * (up.dot(arm) * (1.0f - w.rollInfluence));
            chassis_.applyImpulse(axle_[i] * sideImpulse_[i], arm);
        }
    }
}

// Advances the vehicle by `dt`. Impulses change the chassis' velocity but not its pose, so the
// axes and the centre read here hold for the whole step.
void RaycastVehicle::step(float dt)
{
    const btMatrix3x3& basis = chassis_.getCenterOfMassTransform().getBasis();
    const btVector3 right = column(basis, 0);
    const btVector3 up = column(basis, 1);
    const btVector3 forward = column(basis, 2);
    const btVector3 down = -up;
    // All the rays are cast before any push, so each wheel's damping sees the same chassis motion.
    for (RaycastWheel& w : wheels_) {
        castWheel(w, down);
    }
    updateSuspension();
    const btVector3 com = chassis_.getCenterOfMassPosition();
    for (RaycastWheel& w : wheels_) {
        const float force = std::min(w.suspensionForce, w.maxSuspensionForce);
        if (w.inContact && force != 0.0f) {
            chassis_.applyImpulse(w.contactNormal * (force * dt), w.contactPoint - com);
        }
    }
    updateFriction(dt, up, right, forward);
    for (RaycastWheel& w : wheels_) {
        if (w.inContact) {
            const btVector3 velocity = chassis_.getVelocityInLocalPoint(w.hardPoint - com);
            const btVector3 rolling = forward - w.contactNormal * forward.dot(w.contactNormal);
            // Distance along the ground over the radius: a speed of 10 for 0.02 s on a radius of
            // 0.4 turns the wheel by 0.5 radians.
            w.deltaRotation = rolling.dot(velocity) * dt / w.radius;
        }
        w.rotation += w.deltaRotation;
        // On the ground this is overwritten in the next step. In the air it carries on, so 0.5
        // becomes 0.495 and the wheel slowly spins down.
        w.deltaRotation *= kAirborneSpinKeep;
    }
}

} // namespace eng
