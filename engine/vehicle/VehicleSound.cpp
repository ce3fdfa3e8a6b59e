/*
 * Each frame picks a vehicle, sets the engine loop from its speed, then decides whether the skid
 * loop should play. Component lookups are kept until the structure version changes, and the body
 * is also looked up again when the vehicle changes. The sideways speed is worked out only once the
 * handbrake or a skidding wheel makes a slide possible.
 */
#include "engine/vehicle/VehicleSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Object.h"
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace eng {

void VehicleSound::reflect(TypeBuilder<VehicleSound>& t)
{
    t.field("target", &VehicleSound::target)
        .field("engineSound", &VehicleSound::engineSound)
        .field("skidSound", &VehicleSound::skidSound)
        .field("idlePitch", &VehicleSound::idlePitch)
        .field("topPitch", &VehicleSound::topPitch)
        .field("topSpeed", &VehicleSound::topSpeed)
        .field("idleVolume", &VehicleSound::idleVolume)
        .field("topVolume", &VehicleSound::topVolume)
        .field("skidSpeed", &VehicleSound::skidSpeed);
}

void VehicleSound::update()
{
    if (seenVersion_ != Object::structureVersion()) {
        seenVersion_ = Object::structureVersion();
        ownVehicle_ = object().getComponent<VehicleController>();
        // Forces a new body lookup even if the vehicle stays the same.
        seenVehicle_ = nullptr;
    }
    const VehicleController* vehicle = target ? target.get() : ownVehicle_;
    AudioSource* skid = skidSound.get();
    if (!vehicle) {
        setSkid(skid, false);
        return;
    }
    if (AudioSource* engineLoop = engineSound.get()) {
        // With the defaults, 20 m/s in either direction gives a share of 0.5 and a pitch of 0.8 +
        // 1.2 × 0.5 = 1.4. A topSpeed of 0 or less gives the full share instead of dividing by it.
        const float share = topSpeed > 0.0f ? std::clamp(std::abs(vehicle->forwardSpeed()) / topSpeed, 0.0f, 1.0f) : 1.0f;
        engineLoop->pitch = idlePitch + (topPitch - idlePitch) * share;
        engineLoop->volume = idleVolume + (topVolume - idleVolume) * share;
    }
    if (!skid) {
        return;
    }
    if (!(vehicle->handbrakeInput > 0.0f || vehicle->skidding())) {
        setSkid(skid, false);
        return;
    }
    const Object& car = vehicle->object();
    if (seenVehicle_ != vehicle) {
        seenVehicle_ = vehicle;
        seenBody_ = car.getComponent<Rigidbody>();
    }
    const Rigidbody* body = seenBody_;
    const float sideways = body ? std::abs(glm::dot(body->velocity(), car.right())) : 0.0f;
    setSkid(skid, vehicle->wheelsOnGround() > 0 && sideways > skidSpeed);
}

void VehicleSound::setSkid(AudioSource* skid, bool on)
{
    // Acts only on a change, so a playing clip isn't started again every frame.
    if (!skid || on == skid->isPlaying()) {
        return;
    }
    if (on) {
        skid->play();
    } else {
        skid->stop();
    }
}

} // namespace eng
