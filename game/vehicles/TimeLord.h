#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace eng {
class Rigidbody;
}

namespace game {

class VehicleStandardInput;

// The time rewind: records the target's pose every frame and, on request, plays the recording
// back newest first at three times the rate, holding the vehicle kinematic meanwhile.
class TimeLord : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<TimeLord>& t);

    // Every how many recorded poses the playback shows one.
    static constexpr size_t kPlaybackStride = 3;

    bool recordMoment = false;
    // The object recorded and rewound; when the scene leaves it empty, the car being driven.
    eng::Ref<eng::Object> target;
    float elaspedTime = 0.0f;
    std::vector<eng::Vec3> targetMovements;
    std::vector<eng::Vec3> targetrotation;

    void start() override;
    void update() override;

    void RecordTargetsMovementForSeconds(eng::Object& recorded);
    void startReverse();
    eng::Routine ReverseTime(eng::Object& rewound, std::vector<eng::Vec3>& past, std::vector<eng::Vec3>& myrot);
    void ClearTargetMovements();
    void ClearTargetrotation();
    void SetTarget(eng::Object* object);
    const std::vector<eng::Vec3>& getTargetsMovements() const { return targetMovements; }
    const std::vector<eng::Vec3>& getTargetsrotation() const { return targetrotation; }

private:
    // The target, or the car the vehicle input drives when the scene names none.
    eng::Object* recordedObject() const;
    // The body of the vehicle controller carrying the target, else of the first active one.
    eng::Rigidbody* vehicleBody(const eng::Object& rewound) const;

    bool isReversing = false;
    // The scene's vehicle input, found once when the scene names no target.
    mutable eng::Ref<VehicleStandardInput> input_;
};

} // namespace game
