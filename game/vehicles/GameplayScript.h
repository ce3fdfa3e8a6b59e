#pragma once
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <vector>

namespace eng {
class AudioSource;
class Button;
class ParticleSystem;
class Text;
} // namespace eng

namespace game {

// The HUD of a driving level: countdown, lives, the driving controls of the chosen scheme, the
// pause and nitro buttons, and the two endings (level complete with its reward, level failed).
class GameplayScript final : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<GameplayScript>& t);

    static constexpr int kStartLifes = 2;
    static constexpr int kRewardPerLevel = 500;

    // The HUD of the level now loaded; reading it while none is alive stops the caller.
    static eng::Ref<GameplayScript> Instance();
    static bool isGameStarted;
    static bool isGameComplete;
    static int totalLifes;

    std::vector<eng::Ref<eng::Object>> GameButtons;
    eng::Ref<eng::Text> TimeText;
    float LevelTime = 0.0f;
    eng::Ref<eng::Object> GameCompleteDialog;
    eng::Ref<eng::Object> GameFailDialog;
    eng::Ref<eng::Text> RewardText;
    eng::Ref<eng::Object> pausedialouge;
    eng::Ref<eng::Object> resetbutton;
    eng::Ref<eng::ParticleSystem> flashBomb;
    eng::Ref<eng::AudioSource> nitrobuttonsound;
    eng::Vec3 lastCheckPointPosition{0.0f};
    eng::Quat lastCheckPointRotaion{0.0f, 0.0f, 0.0f, 0.0f};
    eng::Ref<eng::Object> reviveDialog;
    eng::Ref<eng::Button> reviveDialogNoButton;
    eng::Ref<eng::Button> reviveDialogYesButton;
    eng::Ref<eng::Text> lifeText;
    eng::Ref<eng::Object> nativeAdinactive;

    void awake() override;
    void start() override;
    void update() override;

    void ShowGameButtons();
    void HideGameButtons();
    void ShowGameComplete();
    void ShowGameOver();
    void GameOver();
    void pausebuttonclicked();
    void NitroButtonClickedDown();
    void NitroButtonClickedUp();
    // The countdown's text: whole minutes, " : ", two-digit seconds ("2 : 05").
    static std::string ToMinuteSeconds(float seconds);
    // The seconds ToMinuteSeconds shows, in all.
    static long long wholeSeconds(float seconds);

    // The lives panel: the parent of `lifeText`.
    eng::Object& livesPanel() const;
    // Whether a respawn rotation has been stored (the all-zero quaternion names none).
    bool hasRespawnRotation() const;

private:
    // The Escape key (the phone's back button): pauses a level in play, resumes a paused one.
    void backButton();
    static eng::Handle<GameplayScript> instance;

    eng::Object& gameButton(size_t index) const;

    float currentTime = 0.0f;
    // The labels as last formatted and what they show.
    std::string lifeLabel_;
    int lifeShown_ = 0;
    std::string timeLabel_;
    long long timeShown_ = 0;
};

} // namespace game
