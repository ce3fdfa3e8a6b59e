#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Cycles the main menu's four background pictures, one at a time.
class MainMenuAnimationScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<MainMenuAnimationScript>& t);

    static constexpr float kSecondsPerPicture = 6.0f;

    eng::Ref<eng::Object> img1;
    eng::Ref<eng::Object> img2;
    eng::Ref<eng::Object> img3;
    eng::Ref<eng::Object> img4;
    int currentImg = 1;   // the picture to show next, 1 to 4

    void start() override;
    void playAnimation();
    void HideAll();
};

} // namespace game
