/*
 * Runs the main menu by switching between the button group, the rate dialog and the exit dialog.
 * start() puts the group up and may swap it for the rate dialog, depending on a saved count of
 * openings and a saved rated flag. Escape and the quit button both lead to the exit dialog, and
 * play loads BusSelection behind the loading screen.
 */
#include "game/menus/MainMenuScriptNew.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "engine/ui/Slider.h"
#include "game/menus/ButtonClick.h"
#include "game/menus/GameSettings.h"
#include "game/menus/LoadingRoutine.h"
#include "game/runlevels/SavedKeys.h"

namespace game {

void MainMenuScriptNew::reflect(eng::TypeBuilder<MainMenuScriptNew>& t)
{
    t.field("MainMenuButtons", &MainMenuScriptNew::MainMenuButtons);
    t.field("RateUsDialog", &MainMenuScriptNew::RateUsDialog);
    t.field("ExitDialog", &MainMenuScriptNew::ExitDialog);
    t.field("loading", &MainMenuScriptNew::loading);
    t.field("slider", &MainMenuScriptNew::slider);
    t.op("ShowRateDialog", &MainMenuScriptNew::ShowRateDialog);
    t.op("ShowExitDialog", &MainMenuScriptNew::ShowExitDialog);
    t.op("PlayButtonClicked", &MainMenuScriptNew::PlayButtonClicked);
    t.op("QuitButtonClicked", &MainMenuScriptNew::QuitButtonClicked);
    t.op("LikeButtonClicked", &MainMenuScriptNew::LikeButtonClicked);
    t.op("LaterButtonClicked", &MainMenuScriptNew::LaterButtonClicked);
    t.op("YesButtonClicked", &MainMenuScriptNew::YesButtonClicked);
    t.op("NoButtonClicked", &MainMenuScriptNew::NoButtonClicked);
    t.op("MoreAppsButtonClicked", &MainMenuScriptNew::MoreAppsButtonClicked);
    t.op("facebook", &MainMenuScriptNew::facebook);
    t.op("loadAsync", &MainMenuScriptNew::loadAsync);
}

void MainMenuScriptNew::start()
{
    engine().setTimeScale(1.0f);
    RateUsDialog->setActive(false);
    ExitDialog->setActive(false);
    MainMenuButtons->setActive(true);
    eng::Store& store = engine().store();
    const int openings = keys::ShowRateDialog.read(store, 1);
    const int rated = keys::AlreadyRated.read(store);
    // A count of 3 or 6 leaves no remainder and asks, while 4 leaves 1 and does not. A rated flag
    // other than 0 suppresses the request.
    if (openings % kRateDialogEvery == 0 && rated == 0) {
        ShowRateDialog();
    }
    // Saved on every start, whether or not the dialog showed; otherwise a count of 3 would ask
    // again each time.
    keys::ShowRateDialog.write(store, savedSum(engine(), keys::ShowRateDialog, openings, 1));
}

void MainMenuScriptNew::update()
{
    if (eng::input().getKeyDown(eng::Key::Escape)) {
        ShowExitDialog();
    }
}

// start() calls this after it has activated the button group; the reverse order would leave the
// buttons showing behind the dialog.
void MainMenuScriptNew::ShowRateDialog()
{
    RateUsDialog->setActive(true);
    MainMenuButtons->setActive(false);
}

void MainMenuScriptNew::ShowExitDialog()
{
    playButtonClick(engine());
    MainMenuButtons->setActive(false);
    ExitDialog->setActive(true);
}

void MainMenuScriptNew::PlayButtonClicked()
{
    loading->setActive(true);
    playButtonClick(engine());
    startRoutine(loadAsync());
}

void MainMenuScriptNew::QuitButtonClicked()
{
    playButtonClick(engine());
    ShowExitDialog();
}

void MainMenuScriptNew::LikeButtonClicked()
{
    // Pressing the button is what counts as rated; nothing here learns whether a rating follows.
    keys::AlreadyRated.write(engine().store(), 1);
    playButtonClick(engine());
    RateUsDialog->setActive(false);
    MainMenuButtons->setActive(true);
    // The market scheme is handled by Android's store app. The identifier is the running
    // application's, not the one from GameSettings.
    engine().application().openUrl("market://details?id=" + engine().application().packageIdentifier);
}

// Leaves the rated flag alone, so the request returns at a later multiple of three.
void MainMenuScriptNew::LaterButtonClicked()
{
    playButtonClick(engine());
    RateUsDialog->setActive(false);
    MainMenuButtons->setActive(true);
}

void MainMenuScriptNew::YesButtonClicked()
{
    playButtonClick(engine());
    engine().application().quit();
}

void MainMenuScriptNew::NoButtonClicked()
{
    playButtonClick(engine());
    MainMenuButtons->setActive(true);
    ExitDialog->setActive(false);
}

void MainMenuScriptNew::MoreAppsButtonClicked()
{
    playButtonClick(engine());
    // When the settings file could not be read, this page is an empty string, as is the one in
    // facebook().
    engine().application().openUrl(GameSettings::of(engine()).developerPage);
}

void MainMenuScriptNew::facebook()
{
    playButtonClick(engine());
    engine().application().openUrl(GameSettings::of(engine()).socialPage);
}

eng::Routine MainMenuScriptNew::loadAsync() { return loadWithProgress("BusSelection", slider); }

} // namespace game
