#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Slider;
}

namespace game {

// The buttons of a driving level's level-failed dialog: restart and home.
class GameFailScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<GameFailScript>& t);

    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Slider> slider;

    void RestartButtonClicked();
    void HomeButtonClicked();
    eng::Routine loadAsync();
    eng::Routine loadAsync1();
};

} // namespace game
