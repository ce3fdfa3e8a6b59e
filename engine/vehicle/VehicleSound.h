#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>

namespace eng {

class AudioSource;
class Rigidbody;
class VehicleController;

// A vehicle's sounds, set every frame from how it drives: the engine loop's pitch and volume rise
// with the speed, and the tyres' skid plays while the car slides sideways on the handbrake or with
// wheels that lose their grip.
class VehicleSound : public Component {
public:
    static void reflect(TypeBuilder<VehicleSound>& t);

    // The vehicle heard; when unset, the controller on the same object.
    Ref<VehicleController> target;
    Ref<AudioSource> engineSound; // a looping engine clip
    Ref<AudioSource> skidSound;   // a looping skid clip
    float idlePitch = 0.8f;
    float topPitch = 2.0f;
    float topSpeed = 40.0f; // m/s at which pitch and volume stop rising
    float idleVolume = 0.3f;
    float topVolume = 0.8f;
    float skidSpeed = 3.0f; // sideways m/s above which a slide is heard

    void update() override;

private:
    static void setSkid(AudioSource* skid, bool on);

    // The lookups of the last structure version: components join and leave objects only with a new one.
    uint64_t seenVersion_ = 0;
    VehicleController* ownVehicle_ = nullptr;
    const VehicleController* seenVehicle_ = nullptr;
    const Rigidbody* seenBody_ = nullptr;
};

} // namespace eng
