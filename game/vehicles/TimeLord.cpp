/*
 * Records one object's poses in two parallel lists and plays them back in reverse through a
 * routine. update() appends while recordMoment is set; startReverse() clears the flag and hands
 * the lists to ReverseTime, which empties them and sets it again at the end. Recording and
 * playback therefore never use the lists at the same time, and a second rewind reaches back only
 * to the end of the first.
 */
#include "game/vehicles/TimeLord.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/vehicles/VehicleStandardInput.h"

#include <algorithm>

namespace game {

void TimeLord::reflect(eng::TypeBuilder<TimeLord>& t)
{
    t.field("recordMoment", &TimeLord::recordMoment)
        .field("target", &TimeLord::target)
        .field("elaspedTime", &TimeLord::elaspedTime)
        .state("targetMovements", &TimeLord::targetMovements)
        .state("targetrotation", &TimeLord::targetrotation)
        .state("isReversing", &TimeLord::isReversing)
        .op("startReverse", &TimeLord::startReverse)
        .op("ClearTargetMovements", &TimeLord::ClearTargetMovements)
        .op("ClearTargetrotation", &TimeLord::ClearTargetrotation);
}

void TimeLord::start() { recordMoment = true; }

void TimeLord::update()
{
    if (!recordMoment) {
        return;
    }
    // Advances only while recording, so playback time is not counted.
    elaspedTime += engine().deltaTime();
    eng::Object* recorded = recordedObject();
    if (!recorded) {
        throw eng::MissingReference("target");
    }
    RecordTargetsMovementForSeconds(*recorded);
}

void TimeLord::RecordTargetsMovementForSeconds(eng::Object& recorded)
{
    if (!recordMoment) {
        return;
    }
    // Both lists grow together, so that index i is the same frame in each.
    targetMovements.push_back(recorded.position());
    targetrotation.push_back(recorded.eulerAngles());
}

void TimeLord::startReverse()
{
    // One playback at a time: a request while one runs leaves it to finish on its own.
    if (isReversing) {
        return;
    }
    // Looked up before recording is switched off, so a missing target throws with recording still
    // running.
    eng::Object* rewound = recordedObject();
    if (!rewound) {
        throw eng::MissingReference("target");
    }
    // Off before the playback starts, so that one ending in its first pass resumes recording.
    recordMoment = false;
    // The lists go in by reference: the routine reverses and empties the members themselves, not
    // copies.
    startRoutine(ReverseTime(*rewound, targetMovements, targetrotation));
}

eng::Routine TimeLord::ReverseTime(eng::Object& rewound, std::vector<eng::Vec3>& past, std::vector<eng::Vec3>& myrot)
{
    isReversing = true;
    eng::Rigidbody* body = vehicleBody(rewound);
    if (body) {
        // Keeps the physics from moving the body between the poses set below.
        body->setKinematic(true);
    }
    recordMoment = false;
    std::reverse(past.begin(), past.end());
    std::reverse(myrot.begin(), myrot.end());
    // Ten poses show indices 0, 3, 6 and 9 over four frames; with nine, the two oldest are passed
    // over. Both sizes are tested because ClearTargetrotation can empty one list alone.
    for (size_t i = 0; i < past.size() && i < myrot.size(); i += kPlaybackStride) {
        rewound.setPosition(past[i]);
        rewound.setEulerAngles(myrot[i]);
        co_await eng::NextFrame{};
    }
    if (body) {
        body->setKinematic(false);
        // The car goes on from the rewound pose at rest, not with the speed of the playback.
        body->setVelocity(eng::Vec3(0.0f));
        body->setAngularVelocity(eng::Vec3(0.0f));
    }
    // Has to come before recording resumes: the lists are now newest first, and new poses would be
    // appended after the oldest.
    ClearTargetMovements();
    recordMoment = true;
    isReversing = false;
}

void TimeLord::ClearTargetMovements()
{
    targetMovements.clear();
    // Emptied along with the positions to keep the two lists paired.
    targetrotation.clear();
}

void TimeLord::ClearTargetrotation() { targetrotation.clear(); }

void TimeLord::SetTarget(eng::Object* object) { target.set(object); }

eng::Object* TimeLord::recordedObject() const
{
    if (target) {
        return target.get();
    }
    // The search repeats on each call until an input is found.
    if (!input_) {
        input_.set(engine().findFirst<VehicleStandardInput>());
    }
    const VehicleStandardInput* input = input_.get();
    // Read from the input each time, so the recording follows a change of the driven car.
    return input && input->target ? &input->target->object() : nullptr;
}

eng::Rigidbody* TimeLord::vehicleBody(const eng::Object& rewound) const
{
    const eng::VehicleController* vehicle = rewound.getComponentInParent<eng::VehicleController>();
    if (!vehicle) {
        vehicle = engine().findFirst<eng::VehicleController>();
    }
    return vehicle ? vehicle->getComponent<eng::Rigidbody>() : nullptr;
}

} // namespace game
