/*
 * Runs a shop screen on which one of four models is visible at a time. currentBus is the state the
 * handlers share: the arrows move it, and the lock display, purchase and selection act on it.
 * Cash, ownership and the selection are kept in the store and read again when needed. A purchase
 * goes from BuyButtonClicked through a dialog to YesButtonClickedBuyDialog, while update hides the
 * arrows for as long as a dialog is up.
 */
#include "game/menus/BusSelectionScriptNew.h"

#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/ButtonClick.h"
#include "game/menus/LoadingRoutine.h"
#include "game/runlevels/SavedKeys.h"

#include <array>
#include <string>

namespace game {

eng::Handle<BusSelectionScriptNew> BusSelectionScriptNew::instanc;

void BusSelectionScriptNew::reflect(eng::TypeBuilder<BusSelectionScriptNew>& t)
{
    t.field("cashText", &BusSelectionScriptNew::cashText);
    t.field("BuyButton", &BusSelectionScriptNew::BuyButton);
    t.field("Locked", &BusSelectionScriptNew::Locked);
    t.field("busPrices", &BusSelectionScriptNew::busPrices);
    t.field("BusPriceText", &BusSelectionScriptNew::BusPriceText);
    t.field("BuyDialog", &BusSelectionScriptNew::BuyDialog);
    t.field("NotEnoughCashDialog", &BusSelectionScriptNew::NotEnoughCashDialog);
    t.field("leftButton", &BusSelectionScriptNew::leftButton);
    t.field("rightButton", &BusSelectionScriptNew::rightButton);
    t.field("Bus5", &BusSelectionScriptNew::Bus5);
    t.field("Bus6", &BusSelectionScriptNew::Bus6);
    t.field("Bus7", &BusSelectionScriptNew::Bus7);
    t.field("Bus8", &BusSelectionScriptNew::Bus8);
    t.field("currentlevel", &BusSelectionScriptNew::currentlevel);
    t.field("loading", &BusSelectionScriptNew::loading);
    t.field("slider", &BusSelectionScriptNew::slider);
    t.field("currentBus", &BusSelectionScriptNew::currentBus);
    t.statik("instanc", &BusSelectionScriptNew::instanc);
    t.op("LeftButtonClicked", &BusSelectionScriptNew::LeftButtonClicked);
    t.op("RightButtonClicked", &BusSelectionScriptNew::RightButtonClicked);
    t.op("BuyButtonClicked", &BusSelectionScriptNew::BuyButtonClicked);
    t.op("YesButtonClickedBuyDialog", &BusSelectionScriptNew::YesButtonClickedBuyDialog);
    t.op("NoButtonClickedBuyDialog", &BusSelectionScriptNew::NoButtonClickedBuyDialog);
    t.op("OkButtonNotEnoughCash", &BusSelectionScriptNew::OkButtonNotEnoughCash);
    t.op("SelectButtonClicked", &BusSelectionScriptNew::SelectButtonClicked);
    t.op("BackButtonClicked", &BusSelectionScriptNew::BackButtonClicked);
    t.op("VideoButtonClicked", &BusSelectionScriptNew::VideoButtonClicked);
    t.op("GiveReward", &BusSelectionScriptNew::GiveReward);
    t.op("HideAllInfo", &BusSelectionScriptNew::HideAllInfo);
    t.op("nextButtonClicked", &BusSelectionScriptNew::nextButtonClicked);
    t.op("BusStatus", &BusSelectionScriptNew::BusStatus);
    t.op("HideAllBuses", &BusSelectionScriptNew::HideAllBuses);
    t.op("HideLockedButtons", &BusSelectionScriptNew::HideLockedButtons);
    t.op("ShowLockedButtons", &BusSelectionScriptNew::ShowLockedButtons);
    t.op("loadAsync", &BusSelectionScriptNew::loadAsync);
}

void BusSelectionScriptNew::awake()
{
    instanc.reset(this);
    cashText->setText(" " + std::to_string(keys::UserCash.read(engine().store())));
}

void BusSelectionScriptNew::start()
{
    currentBus = 1;
    engine().setTimeScale(1.0f);
    // This switches the model alone; the lock, buy button and price text keep their scene state
    // until an arrow press calls BusStatus.
    showOnly(1);
}

bool BusSelectionScriptNew::dialogOpen() const
{
    // Either dialog may be unset, so the reference is tested before it is used.
    return (BuyDialog && BuyDialog->activeInHierarchy()) || (NotEnoughCashDialog && NotEnoughCashDialog->activeInHierarchy());
}

void BusSelectionScriptNew::update()
{
    // The arrows stay hidden while a dialog is up.
    const bool open = dialogOpen();
    // Running every frame, this overrules what the click handlers set on the arrows and hides the
    // one that would lead past the first or last character.
    leftButton->setActive(!open && currentBus != 1);
    rightButton->setActive(!open && currentBus != kCharacterCount);
}

void BusSelectionScriptNew::BusStatus(int busNumber)
{
    // Character 1 is free: it counts as owned whatever the store says, and it has no entry in
    // busPrices, so it must not reach priceOf.
    if (busNumber == 1) {
        Locked->setActive(false);
        BuyButton->setActive(false);
        BusPriceText->setText("");
        return;
    }
    const int status = keys::busStatus(busNumber).read(engine().store());
    engine().log().info("status" + std::to_string(status));
    // 1 means owned and 0 locked; another value leaves the lock, button and price as they were.
    if (status == 1) {
        Locked->setActive(false);
        BuyButton->setActive(false);
        BusPriceText->setText("");
    } else if (status == 0) {
        Locked->setActive(true);
        BuyButton->setActive(true);
        BusPriceText->setText(std::to_string(priceOf(busNumber)) + "XP");
    }
}

void BusSelectionScriptNew::HideAllBuses()
{
    Bus5->setActive(false);
    Bus6->setActive(false);
    Bus7->setActive(false);
    Bus8->setActive(false);
}

void BusSelectionScriptNew::HideLockedButtons()
{
    BuyButton->setActive(false);
    Locked->setActive(false);
    leftButton->setActive(false);
    rightButton->setActive(false);
}

// Turns both arrows on even at the first or last character; the next update hides the one that
// does not apply.
void BusSelectionScriptNew::ShowLockedButtons()
{
    BuyButton->setActive(true);
    Locked->setActive(true);
    leftButton->setActive(true);
    rightButton->setActive(true);
}

void BusSelectionScriptNew::LeftButtonClicked()
{
    // The range is checked here as well because ShowLockedButtons can leave both arrows on until
    // the next update. Without it currentBus could drop to 0, for which busModel throws.
    if (dialogOpen() || currentBus <= 1) {
        return;
    }
    playButtonClick(engine());
    showOnly(currentBus - 1);
    currentBus -= 1;
    BusStatus(currentBus);
}

void BusSelectionScriptNew::RightButtonClicked()
{
    if (dialogOpen() || currentBus >= kCharacterCount) {
        return;
    }
    playButtonClick(engine());
    // The model is looked up with the new number while currentBus still holds the old one;
    // BusStatus then refreshes the lock and price for the new character.
    showOnly(currentBus + 1);
    currentBus += 1;
    BusStatus(currentBus);
}

void BusSelectionScriptNew::BuyButtonClicked()
{
    playButtonClick(engine());
    // Cash equal to the price is enough: at a price of 2000, a balance of 2000 opens the buy
    // dialog and 1999 the other one.
    if (keys::UserCash.read(engine().store()) < priceOf(currentBus)) {
        NotEnoughCashDialog->setActive(true);
    } else {
        BuyDialog->setActive(true);
    }
    // Hiding the buy button and the arrows keeps the player from starting a second purchase or
    // changing character behind the dialog.
    HideLockedButtons();
}

// Relies on BuyButtonClicked having compared cash and price. The arrow handlers refuse to move
// while the dialog is up, so currentBus is still the character that was offered.
void BusSelectionScriptNew::YesButtonClickedBuyDialog()
{
    playButtonClick(engine());
    BuyDialog->setActive(false);
    // Only the arrows come back; the lock and buy button stay hidden, as suits a character that is
    // now owned.
    leftButton->setActive(true);
    rightButton->setActive(true);
    eng::Store& store = engine().store();
    keys::busStatus(currentBus).write(store, 1);
    const int balance = savedSum(engine(), keys::UserCash, keys::UserCash.read(store), -priceOf(currentBus));
    keys::UserCash.write(store, balance);
    cashText->setText(std::to_string(balance));
}

void BusSelectionScriptNew::NoButtonClickedBuyDialog()
{
    playButtonClick(engine());
    BuyDialog->setActive(false);
    // The character is still locked after a refusal, so the lock and buy button return without
    // another look at the store.
    ShowLockedButtons();
}

void BusSelectionScriptNew::OkButtonNotEnoughCash()
{
    playButtonClick(engine());
    NotEnoughCashDialog->setActive(false);
    ShowLockedButtons();
}

void BusSelectionScriptNew::SelectButtonClicked()
{
    playButtonClick(engine());
    eng::Store& store = engine().store();
    // Character 1 passes without a stored status, matching BusStatus. A locked character is not
    // selected; the press becomes an attempt to buy it.
    if (keys::busStatus(currentBus).read(store) == 1 || currentBus == 1) {
        keys::SelectedBus.write(store, currentBus);
        currentlevel = keys::CurrentLevel.read(store);
        // The loading object is shown before the routine starts, so it is already up while the
        // scene loads.
        loading->setActive(true);
        startRoutine(loadAsync());
    } else {
        BuyButtonClicked();
    }
}

void BusSelectionScriptNew::BackButtonClicked()
{
    playButtonClick(engine());
    loading->setActive(true);
    engine().loadScene(1);
}

void BusSelectionScriptNew::VideoButtonClicked() { playButtonClick(engine()); }

void BusSelectionScriptNew::GiveReward()
{
    eng::Store& store = engine().store();
    // The balance is read from the store and not from the text, so the reward adds to what earlier
    // purchases left.
    const int balance = savedSum(engine(), keys::UserCash, keys::UserCash.read(store), kRewardCash);
    keys::UserCash.write(store, balance);
    cashText->setText(std::to_string(balance));
}

void BusSelectionScriptNew::HideAllInfo() {}

void BusSelectionScriptNew::nextButtonClicked() {}

eng::Routine BusSelectionScriptNew::loadAsync() { return loadWithProgress("LevelSelection", slider); }

eng::Ref<eng::Object>& BusSelectionScriptNew::busModel(int busNumber)
{
    // Character numbers start at 1 while the members start at 5, so 1 gives Bus5 and 4 gives Bus8.
    // A number outside 1 to 4 makes at() throw.
    std::array<eng::Ref<eng::Object>*, kCharacterCount> models{&Bus5, &Bus6, &Bus7, &Bus8};
    return *models.at(static_cast<size_t>(busNumber - 1));
}

// The list starts with character 2, so 2 reads entry 0 and 4 reads entry 2. Character 1 would wrap
// to a huge index and make at() throw, as does a list that is too short.
int BusSelectionScriptNew::priceOf(int busNumber) const { return busPrices.at(static_cast<size_t>(busNumber - 2)); }

void BusSelectionScriptNew::showOnly(int busNumber)
{
    // Hiding all four first means the result does not depend on which models were visible before.
    HideAllBuses();
    busModel(busNumber)->setActive(true);
}

} // namespace game
