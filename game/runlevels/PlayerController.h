#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

class CharacterControllerScript;

// Turns the trigger volumes a run-level character enters into level events (finish, hurdle,
// checkpoint) and puts the character back on its last safe pose if its position breaks.
class PlayerController : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<PlayerController>& t);

    // Real seconds between two safe-pose records.
    static constexpr float kRecordPeriod = 1.0f;
    // Game seconds a hit hurdle stays hidden.
    static constexpr float kHurdleHiddenTime = 1.0f;

    void start() override;
    void update() override;
    void onTriggerEnter(eng::Collider& other) override;

private:
    eng::Routine RecordSafePose();
    eng::Routine ReturnHurdle(eng::Ref<eng::Object> hurdle);

    eng::Vec3 tigerPos{0.0f};
    eng::Quat tigerRotation{0.0f, 0.0f, 0.0f, 0.0f};
    eng::Ref<CharacterControllerScript> animal;
    eng::WaitForSecondsRealtime secondsRealtime;
};

} // namespace game
