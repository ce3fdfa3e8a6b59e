/*
 * Turns a key press into a numbered picture file. The last number used is loaded at start; a press
 * raises it, stores it and then asks the capture system for the picture, with failures going to
 * the log.
 */
#include "game/behaviours/ScreenShotScript.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/ScreenCapture.h"
#include "engine/store/Store.h"
#include "game/runlevels/SavedKeys.h"

#include <string>

namespace game {

void ScreenShotScript::reflect(eng::TypeBuilder<ScreenShotScript>& t)
{
    t.field("resolutionX", &ScreenShotScript::resolutionX).state("imageName", &ScreenShotScript::imageName);
}

// Without this read the count would begin again at 0 and reuse the names of earlier pictures.
void ScreenShotScript::start() { imageName = keys::ImageName.read(engine().store()); }

std::filesystem::path ScreenShotScript::pictureFile(int number) const
{
    return engine().store().file().parent_path() / ("Image" + std::to_string(number) + ".png");
}

void ScreenShotScript::update()
{
    if (!eng::input().getKeyDown(eng::Key::F)) {
        return;
    }
    ++imageName;
    // Stored before the capture is tried, so a failed capture still uses up its number and leaves
    // a gap.
    keys::ImageName.write(engine().store(), imageName);
    engine().log().info("meknvlkefnvldknv");
    eng::ScreenCapture* screen = engine().findSystem<eng::ScreenCapture>();
    if (!screen) {
        engine().log().error("ScreenShotScript: no screen to capture");
        return;
    }
    std::string error;
    const std::filesystem::path file = pictureFile(imageName);
    if (!screen->capture(file, static_cast<float>(resolutionX), error)) {
        engine().log().error("ScreenShotScript: " + file.string() + ": " + error);
    }
}

} // namespace game
