#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <filesystem>

namespace game {

// The F key saves the screen as "Image" + number + ".png" in the game's data folder, rendered at
// `resolutionX` times the screen's size; the number counts on under "ImageName" across runs.
class ScreenShotScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ScreenShotScript>& t);

    int resolutionX = 2;

    void start() override;
    void update() override;

    // Where picture `number` goes.
    std::filesystem::path pictureFile(int number) const;

private:
    int imageName = 0;
};

} // namespace game
