#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace eng {
class TextMesh;
}

namespace game {

// A second countdown shown on a 3D text in the scene; the level fails when it runs out.
class TimeTrialScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<TimeTrialScript>& t);

    // Seconds left; checkpoints add to it.
    static float currenttime;

    float leveltime = 0.0f;

    void start() override;
    void update() override;

    static std::string ToMinuteSeconds(float seconds);
    void showgameover();

private:
    eng::Ref<eng::TextMesh> mytext;
    bool iscurrenttime = false;
};

} // namespace game
