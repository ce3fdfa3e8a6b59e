#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Slider;
}

namespace game {

// The pause dialog of the driving levels: resume, restart, home, and the control scheme (buttons,
// steering wheel or tilt), stored under "Controls" for every later driving level.
class PauseMenuScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<PauseMenuScript>& t);

    static bool isGamePaused;

    eng::Ref<eng::Object> PauseDialog;
    eng::Ref<eng::Object> buttonsTick;
    eng::Ref<eng::Object> steeringTick;
    eng::Ref<eng::Object> TiltTick;
    eng::Ref<eng::Object> LeftButton;
    eng::Ref<eng::Object> RightButton;
    eng::Ref<eng::Object> Steering;
    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Slider> slider;

    void start() override;

    void PauseButtonClicked();
    void ResumeButtonClicked();
    void RestartButtonClicked();
    void HomeButtonClicked();
    void ButtonsOptionClicked();
    void SteeringOptionClicked();
    void TiltOptionClicked();
    void ShowPauseDailog();
    void HidePauseDialog();
    void playerisactive();
    eng::Routine loadAsync();
    eng::Routine loadAsync1();

private:
    // Shows the tick of one scheme and hides the other two.
    void tick(eng::Object& shown);
    // The steps restart and home share before their loads.
    void leaveLevel();
};

} // namespace game
