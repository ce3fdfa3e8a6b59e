#pragma once
#include "engine/core/Math.h"

namespace eng {

class Engine;
class Object;
class Physics;

struct DrawPose {
    Vec3 position{0.0f};
    Quat rotation = identityQuat();
};

// Where objects are drawn this frame: the objects of dynamic bodies, and what they carry, between
// their last two physics-step poses by the share of a step the engine holds; a vehicle camera
// moved with its target; every other object at its transform, which it never changes.
class DrawPoses {
public:
    explicit DrawPoses(const Engine& engine);

    DrawPose of(const Object& object) const;
    // The pose of a camera's object, following its vehicle camera's target as that is drawn.
    DrawPose ofCamera(const Object& camera) const;

private:
    const Physics* physics_ = nullptr;
    float fraction_ = 1.0f;
};

} // namespace eng
