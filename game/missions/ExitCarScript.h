#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class AudioSource;
class Rigidbody;
} // namespace eng

namespace game {

// Leaving the vehicle: the exit button puts the walking player beside the vehicle of
// "SelectedBus", parks all four vehicles and turns the camera to the player on foot. It also runs
// the end of the traffic-fine mission: the fine's OK, the dance offer, the dance and the level
// complete after 2 seconds (no dance) or 18 (dance).
class ExitCarScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ExitCarScript>& t);

    static constexpr float kDanceOfferDelay = 1.0f;
    static constexpr float kDanceStartDelay = 1.0f;
    static constexpr float kCompleteAfterDance = 18.0f;
    static constexpr float kCompleteWithoutDance = 2.0f;

    eng::Ref<eng::Object> playerPos1;
    eng::Ref<eng::Object> playerPos2;
    eng::Ref<eng::Object> playerPos3;
    eng::Ref<eng::Object> playerPos4;
    eng::Ref<eng::Object> player;
    eng::Ref<eng::Object> joystick;
    eng::Ref<eng::Rigidbody> carKinematic1;
    eng::Ref<eng::Rigidbody> carKinematic2;
    eng::Ref<eng::Rigidbody> carKinematic3;
    eng::Ref<eng::Rigidbody> carKinematic4;
    eng::Ref<eng::Object> playerCom;
    eng::Ref<eng::Object> exitCarButton;
    eng::Ref<eng::Object> PlayerAnimator;
    eng::Ref<eng::Object> FakePoliceMan;
    eng::Ref<eng::Object> MyJoystick;
    eng::Ref<eng::AudioSource> GPsound;
    eng::Ref<eng::AudioSource> Dancesound;
    eng::Ref<eng::Object> DanceDialog;
    eng::Ref<eng::Object> speedmeter;

    void ExitCarClicked();
    void CarKinematicFalse();
    void OkButtonclicked();
    void DanceDialogYesButtonClicked();
    void DanceDialogNoButtonClicked();
    void InvokeGameCompleteAfterDance();
    void InvokeGameCompleteWithoutDance();
    void Gamecomplete();

private:
    void ShowDancingDialog();
    void StartDance();
    void setKinematic(bool kinematic);
};

} // namespace game
