/*
 * Runs an on-foot level from the objective dialog to its end. On waking, it shows the saved
 * character and places a respawn marker; OK then sets obj, which lets update count down levelTime.
 * Button and event handlers set checkCntrl and call gamecontrol, which applies it to the controls
 * and the character. The isGameOver and isGamePaused flags hold the countdown, and finishing a
 * level writes progress and cash to the store. Two helpers format the countdown and lives labels.
 */
#include "game/runlevels/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "engine/visual/ScreenEffects.h"
#include "game/character/CharacterControllerScript.h"
#include "game/character/MouseOrbitScript.h"
#include "game/runlevels/SavedKeys.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace game {

eng::Handle<GameManager> GameManager::instance;

namespace {

// A whole number with at least two digits, the sign in front ("-05").
std::string twoDigits(long long value)
{
    // Negating in unsigned arithmetic also works for the smallest long long, where a plain minus
    // would overflow.
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    std::string text = value < 0 ? "-" : "";
    // One digit gets a zero after the sign, so 5 gives "05" and -5 gives "-05", while 123 stays
    // "123".
    if (end - digits < 2) {
        text += '0';
    }
    text.append(digits, end);
    return text;
}

// The screen's answer to a level event: a flash of `colour`, and with `fade` a fade from black.
void feedback(eng::Engine& engine, const eng::Vec4& colour, float seconds, float fade = 0.0f)
{
    // The effects system is optional; without it the event goes on with no flash.
    if (auto* effects = engine.findSystem<eng::ScreenEffects>()) {
        effects->flash(colour, seconds);
        if (fade > 0.0f) {
            effects->fadeFromBlack(fade);
        }
    }
}

const eng::Vec4 kLifeLost{0.85f, 0.08f, 0.05f, 0.55f};
const eng::Vec4 kCheckpoint{0.37f, 0.95f, 1.0f, 0.35f};
const eng::Vec4 kComplete{1.0f, 0.85f, 0.3f, 0.5f};

} // namespace

std::string countdownText(float seconds)
{
    // Rounding to milliseconds comes first, so 59.9996 counts as 60000 and shows "01 : 00 ". The
    // division then drops the fraction towards zero, so a time slightly below zero still shows "00
    // : 00 ".
    const long long milliseconds = std::llround(static_cast<double>(seconds) * 1000.0);
    const long long wholeSeconds = milliseconds / 1000;
    return twoDigits(wholeSeconds / 60 % 60) + " : " + twoDigits(wholeSeconds % 60) + " ";
}

std::string generalNumber(float value)
{
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    }
    if (value == 0.0f) {
        return std::signbit(value) ? "-0" : "0";
    }
    // Shortest digits that read back as the same float, as d.ddde±x.
    char scientific[32];
    // Tries one significant digit, then two, and so on until the text reads back as the same
    // float. Nine digits identify any finite float, so a match is found by the last pass; 0.1f
    // already matches with one, as "1e-01".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        if (std::strtof(scientific, nullptr) == value) {
            break;
        }
    }
    // Splits the text into bare digits and a power of ten: "2.5e+00" becomes digits "25" with
    // exponent 0, and the branches below put the point back.
    std::string mantissa(scientific, std::strchr(scientific, 'e'));
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    const bool negative = mantissa[0] == '-';
    std::string digits;
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string text;
    // Very small and very large values keep an exponent of at least two digits: 1e-5 gives "1E-05"
    // and 1.5e20 gives "1.5E+20".
    if (exponent < -4 || exponent >= 15) {
        text = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "E" +
               (exponent < 0 ? "-" : "+") + twoDigits(std::abs(exponent));
    } else if (exponent < 0) {
        // Zeros fill the gap after the point: digits "25" with exponent -2 give "0.025".
        text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (digits.size() <= static_cast<size_t>(exponent) + 1) {
        // There is no fraction here, so zeros pad up to the units: digit "3" with exponent 2 gives
        // "300".
        text = digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        // The point falls inside the digits: "125" with exponent 1 gives "12.5".
        text = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return (negative ? "-" : "") + text;
}

void GameManager::reflect(eng::TypeBuilder<GameManager>& t)
{
    t.statik("instance", &GameManager::instance)
        .state("selectedPlayerIndex", &GameManager::selectedPlayerIndex)
        .field("players", &GameManager::players)
        .field("mainCamera", &GameManager::mainCamera)
        .state("obj", &GameManager::obj)
        .state("checkCntrl", &GameManager::checkCntrl)
        .field("pausePanel", &GameManager::pausePanel)
        .field("levelCompleteDialog", &GameManager::levelCompleteDialog)
        .field("levelFailedDialog", &GameManager::levelFailedDialog)
        .field("TimesupDialouge", &GameManager::TimesupDialouge)
        .field("ObjectiveDlg", &GameManager::ObjectiveDlg)
        .field("Partical", &GameManager::Partical)
        .field("loading", &GameManager::loading)
        .field("gamePlayControls", &GameManager::gamePlayControls)
        .field("gamePlayAudioSource", &GameManager::gamePlayAudioSource)
        .field("effectAudioSource", &GameManager::effectAudioSource)
        .field("levelCompleteClip", &GameManager::levelCompleteClip)
        .field("levelFailedClip", &GameManager::levelFailedClip)
        .field("roarClip", &GameManager::roarClip)
        .field("checkPointClip", &GameManager::checkPointClip)
        .field("timeText", &GameManager::timeText)
        .field("levelCompleteEarnigText", &GameManager::levelCompleteEarnigText)
        .field("totalLifesText", &GameManager::totalLifesText)
        .field("isGameOver", &GameManager::isGameOver)
        .field("isGamePaused", &GameManager::isGamePaused)
        .state("animal", &GameManager::animal)
        .field("levelTime", &GameManager::levelTime)
        .field("totalLifes", &GameManager::totalLifes)
        .state("lastCheckPoint", &GameManager::lastCheckPoint)
        .op("EnableSelectedPlayer", &GameManager::EnableSelectedPlayer)
        .op("TimeCalculations", &GameManager::TimeCalculations)
        .op("TimeUp", &GameManager::TimeUp)
        .op("DoRespawn", &GameManager::DoRespawn)
        .op("OkButtonClicked", &GameManager::OkButtonClicked)
        .op("gamecontrol", &GameManager::gamecontrol)
        .op("RoarButton", &GameManager::RoarButton)
        .op("PlayEffect", static_cast<void (GameManager::*)(const std::string&)>(&GameManager::PlayEffect))
        .op("SPrintButton", &GameManager::SPrintButton)
        .op("LevelFailed", &GameManager::LevelFailed)
        .op("PauseButtonFunction", &GameManager::PauseButtonFunction)
        .op("HomeButton", &GameManager::HomeButton)
        .op("RestartButton", &GameManager::RestartButton)
        .op("Resume", &GameManager::Resume)
        .op("Next", &GameManager::Next)
        .op("LevelComplete", &GameManager::LevelComplete)
        .op("CheckpointSound", &GameManager::CheckpointSound)
        .op("OnApplicationPause", &GameManager::OnApplicationPause);
}

eng::Ref<GameManager> GameManager::Instance()
{
    eng::Ref<GameManager> manager(instance.get());
    // The name lets a failed access report GameManager.Instance as the missing reference.
    manager.setFieldName("GameManager.Instance");
    return manager;
}

void GameManager::Instance(GameManager* manager) { instance.reset(manager); }

void GameManager::awake()
{
    // Registered before the character is activated, so code that runs on activation can already
    // reach the manager.
    Instance(this);
    EnableSelectedPlayer();
}

void GameManager::EnableSelectedPlayer()
{
    // On waking, checkCntrl is still false, so this hides the controls and the character. The
    // character is switched on again below and stands visible behind the objective dialog; calling
    // this afterwards would hide it again.
    gamecontrol();
    selectedPlayerIndex = readSelectedCharacter(engine(), static_cast<int>(players.size()));
    engine().log().info("SeLlected Tiger  =" + std::to_string(selectedPlayerIndex));
    eng::Object& character = player(selectedPlayerIndex);
    character.setActive(true);
    eng::Ref<MouseOrbitScript> orbit(mainCamera->getComponent<MouseOrbitScript>());
    orbit.setFieldName("mainCamera (its MouseOrbitScript)");
    orbit->target.set(&character);
    animal.set(character.getComponent<CharacterControllerScript>());
    // The marker starts at the character's own position and rotation, so a life lost before the
    // first checkpoint leads back to the start.
    eng::Object& respawnPoint = engine().createObject("LastCheckPoint");
    lastCheckPoint.set(&respawnPoint);
    respawnPoint.setPosition(character.position());
    respawnPoint.setRotation(character.rotation());
}

// Applies checkCntrl to the controls and the selected character together. Callers must set the
// flag first, since this method only reads it.
void GameManager::gamecontrol()
{
    gamePlayControls->setActive(checkCntrl);
    selectedPlayerIndex = readSelectedCharacter(engine(), static_cast<int>(players.size()));
    player(selectedPlayerIndex).setActive(checkCntrl);
}

void GameManager::OkButtonClicked()
{
    ObjectiveDlg->setActive(false);
    // Until this is set, update leaves the countdown alone and OnApplicationPause doesn't pause
    // the level.
    obj = true;
    checkCntrl = true;
    gamecontrol();
}

void GameManager::update()
{
    if (obj) {
        if (levelTime > 0.0f && !isGameOver && !isGamePaused) {
            levelTime -= engine().deltaTime();
            TimeCalculations(levelTime);
        } else if (levelTime < 0.0f && !isGameOver) {
            // The last countdown step can take levelTime below zero, for example from 0.01 to
            // -0.006, and the next frame arrives here. TimeUp sets isGameOver, which keeps this
            // branch from running again.
            TimeUp();
        }
    }
    // The label is written again only when the number of lives changes.
    if (lifesLabel.empty() || std::memcmp(&lifesShown, &totalLifes, sizeof totalLifes) != 0) {
        // An empty label forces the first build whatever the count is. Comparing bytes means that
        // even a NaN count, which is unequal to itself, doesn't rebuild the text every frame.
        lifesShown = totalLifes;
        lifesLabel = "Lifes: " + generalNumber(totalLifes);
    }
    totalLifesText->setText(lifesLabel);
}

void GameManager::TimeCalculations(float seconds) { timeText->setText(countdownText(seconds)); }

void GameManager::TimeUp()
{
    checkCntrl = false;
    gamecontrol();
    isGameOver = true;
    stopMusic();
    PlayEffect(levelFailedClip);
    TimesupDialouge->setActive(true);
}

// Copies the position and rotation into the marker instead of keeping a reference, so the
// checkpoint object may go away afterwards.
void GameManager::SetLastCheckPoint(const eng::Object& checkPoint)
{
    lastCheckPoint->setPosition(checkPoint.position());
    lastCheckPoint->setRotation(checkPoint.rotation());
}

// Relies on animal and lastCheckPoint, both set by EnableSelectedPlayer.
void GameManager::DoRespawn()
{
    eng::Object& character = animal->transform();
    character.setPosition(lastCheckPoint->position());
    character.setRotation(lastCheckPoint->rotation());
}

void GameManager::RoarButton() { PlayEffect(roarClip); }

// All effects share one source, so a new clip cuts off the one still playing.
void GameManager::PlayEffect(const eng::AudioClipRef& clip)
{
    if (effectAudioSource->isPlaying()) {
        effectAudioSource->stop();
    }
    effectAudioSource->setClip(clip);
    effectAudioSource->play();
}

void GameManager::PlayEffect(const std::string& clipName) { PlayEffect(eng::AudioClipRef{clipName}); }

// Sprinting is read from the touch-input layer by the movement component.
void GameManager::SPrintButton(float) {}

void GameManager::LevelFailed()
{
    // Three starting lives allow three respawns, leaving 2, 1 and then 0; the fourth failure falls
    // through to the ending below.
    if (totalLifes > 0.0f) {
        totalLifes -= 1.0f;
        engine().log().info("Respaening-------");
        DoRespawn();
        feedback(engine(), kLifeLost, 0.5f, 0.35f);
        return;
    }
    engine().log().info("Level fialed By hurdle");
    feedback(engine(), kLifeLost, 0.8f);
    checkCntrl = false;
    gamecontrol();
    isGameOver = true;
    stopMusic();
    PlayEffect(levelFailedClip);
    levelFailedDialog->setActive(true);
}

// Holds the countdown through isGamePaused and leaves the engine's time scale alone. Resume
// reverses each of these steps.
void GameManager::PauseButtonFunction()
{
    checkCntrl = false;
    gamecontrol();
    isGamePaused = true;
    stopMusic();
    pausePanel->setActive(true);
}

void GameManager::Resume()
{
    checkCntrl = true;
    gamecontrol();
    isGamePaused = false;
    pausePanel->setActive(false);
    gamePlayAudioSource->play();
}

void GameManager::HomeButton()
{
    loading->setActive(true);
    engine().loadScene("MainMenu");
}

void GameManager::RestartButton()
{
    loading->setActive(true);
    engine().loadScene(engine().buildIndex());
}

void GameManager::Next()
{
    eng::Store& store = engine().store();
    const int next = savedSum(engine(), keys::CurrentLevel, keys::CurrentLevel.read(store, 1), 1);
    loading->setActive(true);
    // Saved before the load, so the next level finds its own number in CurrentLevel when
    // LevelComplete reads it.
    keys::CurrentLevel.write(store, next);
    if (next <= kLastRunLevel) {
        engine().loadScene("Level" + std::to_string(next));
    } else {
        engine().log().info("Next: level " + std::to_string(next) + " is past the last run level (" +
                            std::to_string(kLastRunLevel) + "), nothing to load");
    }
}

void GameManager::LevelComplete()
{
    checkCntrl = false;
    gamecontrol();
    // Stops the countdown, so time can't run out after the level has been won.
    isGameOver = true;
    feedback(engine(), kComplete, 0.9f);
    PlayEffect(levelCompleteClip);
    stopMusic();
    levelCompleteDialog->setActive(true);

    eng::Store& store = engine().store();
    const int currentLevel = keys::CurrentLevel.read(store, 1);
    const int unlocked = keys::totalLevels.read(store, 1);
    engine().log().info("TotalLevels = " + std::to_string(unlocked) + " Current Level = " + std::to_string(currentLevel));
    // Only finishing the newest unlocked level opens another: with 5 unlocked, finishing level 5
    // stores 6, while replaying level 3 leaves 5. The reward below is paid in both cases.
    if (currentLevel == unlocked) {
        keys::totalLevels.write(store, savedSum(engine(), keys::totalLevels, currentLevel, 1));
    }
    keys::UserCash.write(store, savedSum(engine(), keys::UserCash, keys::UserCash.read(store), kLevelReward));
    levelCompleteEarnigText->setText(std::to_string(kLevelReward));
}

void GameManager::CheckpointSound()
{
    PlayEffect(checkPointClip);
    feedback(engine(), kCheckpoint, 0.45f);
}

void GameManager::OnApplicationPause(int paused)
{
    // Going to the background pauses only a level that is in play. Coming back changes nothing, so
    // the level stays paused until Resume is called.
    if (paused != 0 && obj && !isGameOver && !isGamePaused) {
        PauseButtonFunction();
    }
}

// Numbers count from 1, so player(1) is players[0]. A number out of range, including any number
// when the list is empty, is thrown as a missing reference before the list is indexed.
eng::Object& GameManager::player(int number) const
{
    if (number < 1 || number > static_cast<int>(players.size())) {
        throw eng::MissingReference("players (character " + std::to_string(number) + ")");
    }
    return *players[static_cast<size_t>(number - 1)];
}

void GameManager::stopMusic()
{
    if (gamePlayAudioSource->isPlaying()) {
        gamePlayAudioSource->stop();
    }
}

} // namespace game
