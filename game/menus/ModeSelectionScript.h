#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The mode selection screen: stores the mode picked and goes on to level selection.
class ModeSelectionScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ModeSelectionScript>& t);

    static constexpr int kFreeMode = 1;
    static constexpr int kTimeTrialMode = 2;
    static constexpr int kArcadeMode = 3;

    void FreeModeClicked();
    void TimeTrialModeClicked();
    void ArcadeModeClicked();
    void backbuttonclicked();

private:
    void pickMode(int mode);
};

} // namespace game
