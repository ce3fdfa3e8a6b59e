/*
 * Counts a shared number of seconds down, shows it on a text and ends the level once. currenttime
 * is static so that other code can change it during the run; iscurrenttime stops both the count
 * and the ending.
 */
#include "game/vehicles/TimeTrialScript.h"

#include "engine/core/Engine.h"
#include "engine/visual/TextMesh.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

float TimeTrialScript::currenttime = 0.0f;

void TimeTrialScript::reflect(eng::TypeBuilder<TimeTrialScript>& t)
{
    t.statik("currenttime", &TimeTrialScript::currenttime)
        .field("leveltime", &TimeTrialScript::leveltime)
        .state("mytext", &TimeTrialScript::mytext)
        .state("iscurrenttime", &TimeTrialScript::iscurrenttime)
        .op("showgameover", &TimeTrialScript::showgameover);
}

void TimeTrialScript::start()
{
    iscurrenttime = true;
    mytext.setFieldName("mytext (the 3D text on the time trial's object)");
    mytext.set(getComponent<eng::TextMesh>());
    // A leveltime of 0 fails the level on the first update.
    currenttime = leveltime;
}

void TimeTrialScript::update()
{
    if (currenttime >= 0.0f && iscurrenttime) {
        currenttime -= engine().deltaTime();
        mytext->setText(ToMinuteSeconds(currenttime));
    }
    // With 0.01 s left, a 0.02 s frame takes the time to -0.01 and ends the level in that same
    // frame. showgameover() clears the flag, so this runs once.
    if (currenttime <= 0.0f && iscurrenttime) {
        showgameover();
    }
}

std::string TimeTrialScript::ToMinuteSeconds(float seconds) { return GameplayScript::ToMinuteSeconds(seconds); }

void TimeTrialScript::showgameover()
{
    iscurrenttime = false;
    firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").ShowGameOver();
}

} // namespace game
