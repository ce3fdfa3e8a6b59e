/*
 * Keeps a scene object and a CharacterMover in step. The object's scale, layer and public fields
 * become the mover's settings in build(); move() refreshes those, lets the mover travel and writes
 * the result back to the object. placed_ holds the position on which the two last agreed, so a
 * difference seen in followObject() means that other code has moved the object.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

#include <algorithm>

namespace eng {

void CharacterController::reflect(TypeBuilder<CharacterController>& t)
{
    t.field("center", static_cast<Vec3 CharacterController::*>(&Collider::center))
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("skinWidth", &CharacterController::skinWidth);
}

CharacterController::CharacterController() { center = Vec3(0.0f, 1.0f, 0.0f); }

ColliderShape CharacterController::shape(const Vec3& scale, MotionType) const
{
    const Vec3 s = glm::abs(scale);
    // Absolute scale keeps a mirrored object's capsule valid: radius 0.5 and height 2 under scale
    // (-2, 1, 3) give radius 1.5 and height 2.
    return ColliderShape::capsule(radius * std::max(s.x, s.z), height * s.y);
}

uint64_t CharacterController::geometryKey() const
{
    const float values[] = {radius, height, stepOffset, slopeLimit, skinWidth};
    return hashBytes(kHashSeed, values, sizeof values);
}

void CharacterController::build()
{
    const Vec3 scale = object().lossyScale();
    const ColliderShape capsule = shape(scale, MotionType::Kinematic);
    CharacterSettings s = defaultCharacterSettings();
    s.radius = capsule.radius;
    s.height = capsule.height;
    s.center = center * scale;
    s.stepOffset = stepOffset;
    s.slopeLimit = slopeLimit;
    s.skinWidth = skinWidth;
    s.layer = object().layer();
    s.userValue = userValue();
    placed_ = object().position();
    mover_ = std::make_unique<CharacterMover>(physics_->world(), s, placed_);
    body_ = mover_->body();
    built_ = {scale, center, false, geometryKey(), Role::Static, MotionType::Kinematic, s.layer};
}

void CharacterController::drop()
{
    mover_.reset();
    body_ = {};
    velocity_ = Vec3(0.0f);
}

void CharacterController::refresh()
{
    // The mover takes these values only when it is created, so a change needs a new one; a layer
    // change alone keeps it.
    if (object().lossyScale() != built_.scale || center != built_.center || geometryKey() != built_.geometry) {
        drop();
        build();
    } else if (object().layer() != built_.layer) {
        built_.layer = object().layer();
        physics_->world().setLayer(body_, built_.layer);
    }
}

void CharacterController::push() { followObject(); }

void CharacterController::followObject()
{
    const Vec3 position = object().position();
    if (position != placed_) {
        mover_->setPosition(position);
        placed_ = position;
    }
}

CollisionFlags CharacterController::move(const Vec3& offset)
{
    if (!mover_) {
        return CollisionFlags::None;
    }
    refresh();
    followObject();
    const Vec3 before = mover_->position();
    const CollisionFlags flags = mover_->move(offset);
    object().setPosition(mover_->position());
    // Read back from the object, so that rounding on the way through is not mistaken for a
    // teleport by the exact comparison in followObject().
    placed_ = object().position();
    const float dt = engine().deltaTime();
    // Uses the distance covered, not the one asked for: 0.1 units in 0.02 s give 5, and a teleport
    // just followed adds nothing.
    velocity_ = dt > 0.0f ? (mover_->position() - before) / dt : Vec3(0.0f);
    return flags;
}

} // namespace eng
