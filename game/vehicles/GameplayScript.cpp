/*
 * Runs a driving level's HUD around the static flags isGameStarted and isGameComplete. awake()
 * publishes the instance, start() builds the lives panel and resets the level's values, and
 * update() refreshes the labels, handles Escape and counts currentTime down to ShowGameOver().
 * Both endings set isGameComplete, stop the time scale and change the sound. The lives panel's
 * visibility carries state too: backButton() pauses only while it is showing, and pausing or
 * failing hides it.
 */
#include "game/vehicles/GameplayScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/visual/ParticleSystem.h"
#include "game/menus/PauseMenuScript.h"
#include "game/runlevels/GameManager.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/SceneLookup.h"
#include "game/vehicles/StuntFailScript.h"
#include "game/vehicles/VehicleNitro.h"
#include "game/vehicles/VehicleStandardInput.h"

#include <climits>
#include <cmath>

namespace game {

eng::Handle<GameplayScript> GameplayScript::instance;
bool GameplayScript::isGameStarted = false;
bool GameplayScript::isGameComplete = false;
int GameplayScript::totalLifes = 0;


void GameplayScript::reflect(eng::TypeBuilder<GameplayScript>& t)
{
    t.statik("instance", &GameplayScript::instance)
        .statik("isGameStarted", &GameplayScript::isGameStarted)
        .statik("isGameComplete", &GameplayScript::isGameComplete)
        .statik("totalLifes", &GameplayScript::totalLifes)
        .field("GameButtons", &GameplayScript::GameButtons)
        .field("TimeText", &GameplayScript::TimeText)
        .field("LevelTime", &GameplayScript::LevelTime)
        .state("currentTime", &GameplayScript::currentTime)
        .field("GameCompleteDialog", &GameplayScript::GameCompleteDialog)
        .field("GameFailDialog", &GameplayScript::GameFailDialog)
        .field("RewardText", &GameplayScript::RewardText)
        .field("pausedialouge", &GameplayScript::pausedialouge)
        .field("resetbutton", &GameplayScript::resetbutton)
        .field("flashBomb", &GameplayScript::flashBomb)
        .field("nitrobuttonsound", &GameplayScript::nitrobuttonsound)
        .field("lastCheckPointPosition", &GameplayScript::lastCheckPointPosition)
        .state("lastCheckPointRotaion", &GameplayScript::lastCheckPointRotaion)
        .field("reviveDialog", &GameplayScript::reviveDialog)
        .state("reviveDialogNoButton", &GameplayScript::reviveDialogNoButton)
        .state("reviveDialogYesButton", &GameplayScript::reviveDialogYesButton)
        .state("lifeText", &GameplayScript::lifeText)
        .field("nativeAdinactive", &GameplayScript::nativeAdinactive)
        .op("ShowGameButtons", &GameplayScript::ShowGameButtons)
        .op("HideGameButtons", &GameplayScript::HideGameButtons)
        .op("ShowGameComplete", &GameplayScript::ShowGameComplete)
        .op("ShowGameOver", &GameplayScript::ShowGameOver)
        .op("GameOver", &GameplayScript::GameOver)
        .op("pausebuttonclicked", &GameplayScript::pausebuttonclicked)
        .op("NitroButtonClickedDown", &GameplayScript::NitroButtonClickedDown)
        .op("NitroButtonClickedUp", &GameplayScript::NitroButtonClickedUp);
}

eng::Ref<GameplayScript> GameplayScript::Instance()
{
    eng::Ref<GameplayScript> hud(instance.get());
    hud.setFieldName("GameplayScript.instance");
    return hud;
}

void GameplayScript::awake()
{
    // The HUD that woke last becomes the shared instance.
    instance.reset(this);
    lifeText.setFieldName("lifeText");
    reviveDialogNoButton.setFieldName("reviveDialogNoButton");
    reviveDialogYesButton.setFieldName("reviveDialogYesButton");
}

void GameplayScript::start()
{
    // The pause and both endings set the time scale to 0, so a new level has to start it again.
    engine().setTimeScale(1.0f);

    // The panel is created beside the fail dialog, under the same parent, and lifeText is taken
    // from its first child. This has to come before any livesPanel() call, which finds the panel
    // through lifeText.
    eng::Object* lives = engine().instantiate(engine().loadTemplate("Lifes"), eng::Vec3(0.0f), eng::identityQuat(),
                                              GameFailDialog->parent());
    if (!lives) {
        throw eng::MissingReference("the \"Lifes\" template");
    }
    lives->setAsFirstSibling();
    lifeText.set(lives->child(0) ? lives->child(0)->getComponent<eng::Text>() : nullptr);
    lives->setActive(false);

    isGameComplete = false;
    totalLifes = kStartLifes;
    HideGameButtons();
    currentTime = LevelTime;

    // The buttons are found by position: within the dialog's first child, child 1 is No and child
    // 2 is Yes. Reordering them in the scene swaps their roles.
    eng::Object* buttons = reviveDialog->child(0);
    reviveDialogNoButton.set(buttons && buttons->child(1) ? buttons->child(1)->getComponent<eng::Button>() : nullptr);
    reviveDialogYesButton.set(buttons && buttons->child(2) ? buttons->child(2)->getComponent<eng::Button>() : nullptr);
    // The listener holds a handle instead of `this`, so a click that finds no HUD behind it does
    // nothing.
    const eng::Handle<GameplayScript> self(this);
    reviveDialogNoButton->addListener([self] {
        if (GameplayScript* hud = self.get()) {
            hud->GameOver();
        }
    });
}

void GameplayScript::update()
{
    keys::Time.write(engine().store(), static_cast<float>(engine().clock().fixedTime));
    // The labels are formatted again only when what they show changes.
    if (lifeLabel_.empty() || lifeShown_ != totalLifes) {
        lifeShown_ = totalLifes;
        lifeLabel_ = "Life:   " + std::to_string(totalLifes);
    }
    lifeText->setText(lifeLabel_);
    backButton();

    const bool paused = PauseMenuScript::isGamePaused;
    if (isGameStarted && currentTime > 0.0f && !paused) {
        currentTime -= engine().deltaTime();
        // Times of 64.9 and 64.1 both give 64, so the text "1 : 04" is built once for that second.
        const long long whole = wholeSeconds(currentTime);
        if (timeLabel_.empty() || timeShown_ != whole) {
            timeShown_ = whole;
            timeLabel_ = ToMinuteSeconds(currentTime);
        }
        TimeText->setText(timeLabel_);
    } else if (isGameStarted && !isGameComplete && currentTime <= 0.0f && !paused) {
        // The frame that takes currentTime to 0 or below still updates the label; a later one gets
        // here. ShowGameOver() sets isGameComplete, which keeps this branch from running again
        // every frame.
        ShowGameOver();
    }
}

void GameplayScript::backButton()
{
    if (!eng::input().getKeyDown(eng::Key::Escape)) {
        return;
    }
    // An open pause dialog is checked first, so the same key closes what it opened. After an
    // ending isGameComplete blocks the second branch.
    if (pausedialouge->activeInHierarchy()) {
        firstInScene<PauseMenuScript>(engine(), "PauseMenuScript (the pause dialog)").ResumeButtonClicked();
    } else if (isGameStarted && !isGameComplete && livesPanel().activeInHierarchy()) {
        pausebuttonclicked();
    }
}

long long GameplayScript::wholeSeconds(float seconds)
{
    // Cuts toward zero, so a countdown that ends at -0.02 shows 0 and not -1. NaN gives 0, and the
    // value is held to the int range because converting a double that the integer type cannot hold
    // is undefined.
    const double whole = std::trunc(static_cast<double>(seconds));
    return std::isnan(whole) ? 0 : static_cast<long long>(std::fmax(std::fmin(whole, INT_MAX), INT_MIN));
}

std::string GameplayScript::ToMinuteSeconds(float seconds)
{
    // 125.7 becomes 125, then 2 minutes and 125 - 120 = 5 seconds, padded to "2 : 05".
    const long long n = wholeSeconds(seconds);
    const long long minutes = n / 60;
    const long long rest = n - 60 * minutes;
    return std::to_string(minutes) + (rest < 10 ? " : 0" : " : ") + std::to_string(rest);
}

eng::Object& GameplayScript::gameButton(size_t index) const
{
    // A list that is too short gives an error naming the index instead of a read past the vector's
    // end.
    if (index >= GameButtons.size()) {
        throw eng::MissingReference("GameButtons[" + std::to_string(index) + "]");
    }
    return *GameButtons[index];
}

void GameplayScript::ShowGameButtons()
{
    // Everything is shown first, so a button hidden under an earlier scheme comes back; the switch
    // then removes what the chosen scheme leaves out. With nothing saved, scheme 2 applies and
    // only index 2 is hidden.
    for (const eng::Ref<eng::Object>& button : GameButtons) {
        button->setActive(true);
    }
    switch (keys::Controls.read(engine().store(), 2)) {
    case 1:
        gameButton(0).setActive(false);
        gameButton(1).setActive(false);
        break;
    case 2:
        gameButton(2).setActive(false);
        break;
    case 3:
        gameButton(0).setActive(false);
        gameButton(1).setActive(false);
        gameButton(2).setActive(false);
        firstInScene<VehicleStandardInput>(engine(), "VehicleStandardInput (the vehicle input)").SetTilt();
        break;
    default:
        break;
    }
}

void GameplayScript::HideGameButtons()
{
    for (const eng::Ref<eng::Object>& button : GameButtons) {
        button->setActive(false);
    }
}

eng::Object& GameplayScript::livesPanel() const
{
    // Works only once start() has set lifeText.
    eng::Object* panel = lifeText->object().parent();
    if (!panel) {
        throw eng::MissingReference("lifeText (its parent, the lives panel)");
    }
    return *panel;
}

bool GameplayScript::hasRespawnRotation() const
{
    // The identity rotation has a non-zero component, so it counts as stored.
    return lastCheckPointRotaion != eng::Quat(0.0f, 0.0f, 0.0f, 0.0f);
}

void GameplayScript::ShowGameComplete()
{
    eng::Store& store = engine().store();
    const int unlocked = keys::totalLevels.read(store, 1);
    const int level = keys::CurrentLevel.read(store, 1);
    const int cash = keys::UserCash.read(store, 0);
    // Level 3 pays 500 × 3 = 1500. This product and the sums below stop at the int limit instead
    // of overflowing.
    const int reward = saturatingMultiply(kRewardPerLevel, level);
    RewardText->setText(std::to_string(reward));
    keys::UserCash.write(store, saturatingAdd(cash, reward));
    // Only finishing the newest unlocked level opens another: with 4 unlocked, finishing 4 stores
    // 5, while replaying 2 leaves 4.
    if (level == unlocked) {
        keys::totalLevels.write(store, saturatingAdd(unlocked, 1));
    }
    // Also keeps update() from calling ShowGameOver() on a level already won.
    isGameComplete = true;
    HideGameButtons();
    GameCompleteDialog->setActive(true);
    onNamedObject<eng::Text>(engine(), "LevelEnd").setText("");
    engine().setTimeScale(0.0f);
    onNamedObject<eng::AudioSource>(engine(), "GPSound").stop();
    onNamedObject<eng::AudioSource>(engine(), "LevelCompleteSound").play();
    engine().log().info(generalNumber(keys::Time.read(store, 0.0f)));
}

// Writes nothing to the store, so cash and unlocked levels stay as they were.
void GameplayScript::ShowGameOver()
{
    isGameComplete = true;
    HideGameButtons();
    livesPanel().setActive(false);
    engine().setTimeScale(0.0f);
    GameFailDialog->setActive(true);
    onNamedObject<eng::AudioSource>(engine(), "GPSound").stop();
    onNamedObject<eng::AudioSource>(engine(), "LevelFailsound").play();
}

void GameplayScript::GameOver()
{
    // This is what the revive dialog's No button runs; the ending is handed to StuntFailScript
    // instead of calling ShowGameOver() directly.
    firstInScene<StuntFailScript>(engine(), "StuntFailScript (the fall detector)").Gameovershow();
    livesPanel().setActive(false);
}

void GameplayScript::pausebuttonclicked()
{
    // With the panel hidden and the dialog open, the next Escape takes the resume branch of
    // backButton().
    livesPanel().setActive(false);
    HideGameButtons();
    engine().setTimeScale(0.0f);
    eng::audio().setVolume(0.0f);
    pausedialouge->setActive(true);
}

void GameplayScript::NitroButtonClickedDown()
{
    firstInScene<VehicleStandardInput>(engine(), "VehicleStandardInput (the vehicle input)").MyRaceInput = 1.0f;
    // Passes over a nitro that is active but disabled, whereas the input lookup above asks only
    // for an active component.
    firstEnabledInScene<VehicleNitro>(engine(), "VehicleNitro (the driven car's nitro)").NitroButtonClickedDown1();
    nitrobuttonsound->play();
}

void GameplayScript::NitroButtonClickedUp()
{
    // Undoes the press step by step. Without a matching release, nothing in this class would
    // return the race input to 0 or stop the sound.
    firstInScene<VehicleStandardInput>(engine(), "VehicleStandardInput (the vehicle input)").MyRaceInput = 0.0f;
    firstEnabledInScene<VehicleNitro>(engine(), "VehicleNitro (the driven car's nitro)").NitroButtonClickedUp1();
    nitrobuttonsound->stop();
}

} // namespace game
