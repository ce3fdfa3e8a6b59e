#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Slider;
}

namespace game {

// The main menu: play, the occasional rate request, quit confirmation and the maker's pages.
class MainMenuScriptNew : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<MainMenuScriptNew>& t);

    // The rate dialog shows on every opening whose count is a multiple of this.
    static constexpr int kRateDialogEvery = 3;

    eng::Ref<eng::Object> MainMenuButtons;
    eng::Ref<eng::Object> RateUsDialog;
    eng::Ref<eng::Object> ExitDialog;
    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Slider> slider;

    void start() override;
    void update() override;

    void ShowRateDialog();
    void ShowExitDialog();
    void PlayButtonClicked();
    void QuitButtonClicked();
    void LikeButtonClicked();
    void LaterButtonClicked();
    void YesButtonClicked();
    void NoButtonClicked();
    void MoreAppsButtonClicked();
    void facebook();
    eng::Routine loadAsync();
};

} // namespace game
