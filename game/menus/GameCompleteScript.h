#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Slider;
}

namespace game {

// The buttons of a driving level's level-complete dialog: the next level (the main menu past
// the last one) and home, through the loading screen.
class GameCompleteScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<GameCompleteScript>& t);

    // The last level that next goes on to.
    static constexpr int kLastLevel = 15;

    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Slider> slider;
    int currentLevel = 0;

    void NextButtonClicked();
    void HomeButtonClicked();
    eng::Routine loadAsync();
    eng::Routine loadAsync1();
};

} // namespace game
