#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <vector>

namespace eng {
class Text;
}

namespace game {

class CharacterControllerScript;

// Owns one on-foot run level: the shown character, the countdown, the lives, the respawn point,
// the three endings and the buttons of the level's screen and dialogs.
class GameManager : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<GameManager>& t);

    // Lives at the start of a level.
    static constexpr float kStartLifes = 3.0f;
    // Cash paid for finishing a run level.
    static constexpr int kLevelReward = 500;
    // The highest run level that `Next` loads.
    static constexpr int kLastRunLevel = 25;

    // The level's manager; reading it while none is alive stops the caller as a missing reference.
    static eng::Ref<GameManager> Instance();
    static void Instance(GameManager* manager);

    std::vector<eng::Ref<eng::Object>> players;
    eng::Ref<eng::Object> mainCamera;
    eng::Ref<eng::Object> pausePanel;
    eng::Ref<eng::Object> levelCompleteDialog;
    eng::Ref<eng::Object> levelFailedDialog;
    eng::Ref<eng::Object> TimesupDialouge;
    eng::Ref<eng::Object> ObjectiveDlg;
    eng::Prefab Partical;
    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Object> gamePlayControls;
    eng::Ref<eng::AudioSource> gamePlayAudioSource;
    eng::Ref<eng::AudioSource> effectAudioSource;
    eng::AudioClipRef levelCompleteClip;
    eng::AudioClipRef levelFailedClip;
    eng::AudioClipRef roarClip;
    eng::AudioClipRef checkPointClip;
    eng::Ref<eng::Text> timeText;
    eng::Ref<eng::Text> levelCompleteEarnigText;
    eng::Ref<eng::Text> totalLifesText;
    bool isGameOver = false;
    bool isGamePaused = false;
    float levelTime = 0.0f;
    float totalLifes = kStartLifes;

    void awake() override;
    void update() override;

    void EnableSelectedPlayer();
    void TimeCalculations(float levelTime);
    void TimeUp();
    void SetLastCheckPoint(const eng::Object& checkPoint);
    void DoRespawn();
    void OkButtonClicked();
    void gamecontrol();
    void RoarButton();
    void PlayEffect(const eng::AudioClipRef& clip);
    // The same, with the clip given by name (for scene bindings).
    void PlayEffect(const std::string& clipName);
    void SPrintButton(float speed);
    void LevelFailed();
    void PauseButtonFunction();
    void HomeButton();
    void RestartButton();
    void Resume();
    void Next();
    void LevelComplete();
    void CheckpointSound();
    // The game went to the background (1) or came back (0): a level in play pauses, as on a phone.
    void OnApplicationPause(int paused);

    // Character `number` (1 to the size of `players`) of this level.
    eng::Object& player(int number) const;

private:
    void stopMusic();

    static eng::Handle<GameManager> instance;

    int selectedPlayerIndex = 0;
    bool obj = false;
    bool checkCntrl = false;
    eng::Ref<CharacterControllerScript> animal;
    eng::Ref<eng::Object> lastCheckPoint;
    float lifesShown = 0.0f;
    std::string lifesLabel;
};

// The countdown label's text for `seconds` left: "MM : SS " (75.4 gives "01 : 15 ").
std::string countdownText(float seconds);
// A number as the lives label shows it: the shortest text that reads back as the same float,
// without a decimal part for whole numbers (3 gives "3", 2.5 gives "2.5").
std::string generalNumber(float value);

} // namespace game
