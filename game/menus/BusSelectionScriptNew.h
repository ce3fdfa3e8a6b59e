#pragma once
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace eng {
class Slider;
class Text;
}

namespace game {

// The character shop: shows the four characters one at a time, sells the locked ones for cash and
// selects an owned one before level selection.
class BusSelectionScriptNew : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<BusSelectionScriptNew>& t);

    static constexpr int kCharacterCount = 4;
    static constexpr int kRewardCash = 500;

    static eng::Handle<BusSelectionScriptNew> instanc;

    eng::Ref<eng::Text> cashText;
    eng::Ref<eng::Object> BuyButton;
    eng::Ref<eng::Object> Locked;
    std::vector<int> busPrices;   // characters 2, 3 and 4
    eng::Ref<eng::Text> BusPriceText;
    eng::Ref<eng::Object> BuyDialog;
    eng::Ref<eng::Object> NotEnoughCashDialog;
    eng::Ref<eng::Object> leftButton;
    eng::Ref<eng::Object> rightButton;
    eng::Ref<eng::Object> Bus5;
    eng::Ref<eng::Object> Bus6;
    eng::Ref<eng::Object> Bus7;
    eng::Ref<eng::Object> Bus8;
    int currentlevel = 0;
    eng::Ref<eng::Object> loading;
    eng::Ref<eng::Slider> slider;
    int currentBus = 1;   // the character on show, 1 to 4

    void awake() override;
    void start() override;
    void update() override;

    void LeftButtonClicked();
    void RightButtonClicked();
    void BuyButtonClicked();
    void YesButtonClickedBuyDialog();
    void NoButtonClickedBuyDialog();
    void OkButtonNotEnoughCash();
    void SelectButtonClicked();
    void BackButtonClicked();
    void VideoButtonClicked();
    void GiveReward();
    void HideAllInfo();
    void nextButtonClicked();

    void BusStatus(int busNumber);
    void HideAllBuses();
    void HideLockedButtons();
    void ShowLockedButtons();
    eng::Routine loadAsync();

private:
    // The model of character n (1 to 4).
    eng::Ref<eng::Object>& busModel(int busNumber);
    // The price of character n (2 to 4).
    int priceOf(int busNumber) const;
    // Shows character n alone.
    void showOnly(int busNumber);
    // The buy or the not-enough-cash dialog is up.
    bool dialogOpen() const;
};

} // namespace game
