/*
 * Shows four pictures in turn on a repeating timer. Each run of playAnimation() hides all four,
 * shows the one that currentImg selects and moves the number on, so a full round takes 24 seconds.
 */
#include "game/menus/MainMenuAnimationScript.h"

#include "engine/core/Engine.h"

namespace game {

void MainMenuAnimationScript::reflect(eng::TypeBuilder<MainMenuAnimationScript>& t)
{
    t.field("img1", &MainMenuAnimationScript::img1);
    t.field("img2", &MainMenuAnimationScript::img2);
    t.field("img3", &MainMenuAnimationScript::img3);
    t.field("img4", &MainMenuAnimationScript::img4);
    t.field("currentImg", &MainMenuAnimationScript::currentImg);
    t.op("playAnimation", &MainMenuAnimationScript::playAnimation);
    t.op("HideAll", &MainMenuAnimationScript::HideAll);
}

void MainMenuAnimationScript::start()
{
    engine().setTimeScale(1.0f);
    currentImg = 1;
    // The timer gets the method as text, the same string that reflect() registers; keep the two
    // equal.
    invokeRepeating("playAnimation", 0.0f, kSecondsPerPicture);
}

void MainMenuAnimationScript::playAnimation()
{
    HideAll();
    switch (currentImg) {
    case 1:
        img1->setActive(true);
        break;
    case 2:
        img2->setActive(true);
        break;
    case 3:
        img3->setActive(true);
        break;
    case 4:
        img4->setActive(true);
        break;
    default:
        break;
    }
    // Wraps 4 back to 1. A number above 4 would show no picture for one turn and then also wrap to
    // 1.
    currentImg += 1;
    if (currentImg > 4) {
        currentImg = 1;
    }
}

void MainMenuAnimationScript::HideAll()
{
    img1->setActive(false);
    img2->setActive(false);
    img3->setActive(false);
    img4->setActive(false);
}

} // namespace game
