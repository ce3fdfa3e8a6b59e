#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace eng {
class Slider;
}

namespace game {

// The level selection screen: locks the levels not yet unlocked and starts the level picked.
class LevelSelectionScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<LevelSelectionScript>& t);

    static constexpr int kLevelsShown = 15;

    std::vector<eng::Ref<eng::Object>> locks;   // entry k: the lock of level k + 1
    int currentlevel = 0;
    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Slider> slider;

    void start() override;

    void LevelButtonClicked(int level);
    void SelectButtonClicked();
    void BackButtonClicked();
    eng::Routine loadAsync1();
    eng::Routine loadAsync2();
};

} // namespace game
