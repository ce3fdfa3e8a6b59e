#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// A checkpoint of the chain under "checkpoints": the car driving through the one showing hides
// it, shows the next, adds time to the time trial and empties the rewind's recording.
class CheckPointScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<CheckPointScript>& t);

    static constexpr float kBonusSeconds = 15.0f;

    // Index within "checkpoints" of the checkpoint to activate; 0 between passes.
    static int checkpointcount;

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;

    void enableNextCheckPoint();

private:
    eng::Ref<eng::Object> checkpointParent;
};

} // namespace game
