/*
 * Plays through the character shop by pressing its buttons, then reads the result from the screen,
 * the store and the log. Saved values are mostly written before the scene opens, because the shop
 * fills its labels and lock state from them on opening. From there moveTo steps to a character,
 * and Buy or Select leads to a dialog or to the next scene. In the store, a bus status of 1 means
 * owned and 0 means locked; character 1 is usable without any saved status.
 */
#include "MenuFixture.h"

#include "engine/ui/Text.h"
#include "game/menus/BusSelectionScriptNew.h"
#include "game/runlevels/SavedKeys.h"

#include <string>
#include <vector>

namespace menus_test {
namespace {

constexpr const char* kShop = "/ShopManager";
constexpr const char* kLocked = "/Canvas/Locked";
constexpr const char* kBuy = "/Canvas/BuyButton";
constexpr const char* kLeft = "/Canvas/LeftButton";
constexpr const char* kRight = "/Canvas/RightButton";
constexpr const char* kBuyDialog = "/Canvas/BuyDialog";
constexpr const char* kNoCashDialog = "/Canvas/NotEnoughCashDialog";
// Index k belongs to character k + 1, so Bus5 is character 1 and Bus8 is character 4.
constexpr const char* kModels[] = {"/Characters/Bus5", "/Characters/Bus6", "/Characters/Bus7", "/Characters/Bus8"};

class ShopTest : public MenuTest {
protected:
    // Looked up on every call, so it stays right after makeEngine or a scene load has replaced the
    // component.
    game::BusSelectionScriptNew& shop() const { return component<game::BusSelectionScriptNew>(kShop); }
    // Returns the label unchanged, and its form varies: the shop opens with a leading space, as in
    // " 1200", while a purchase or reward writes "2000" without one.
    std::string cash() const { return component<eng::Text>("/Canvas/CashPanel/CashText").text; }
    std::string price() const { return component<eng::Text>("/Canvas/BusPriceText").text; }
    // The numbers of the characters whose models show.
    std::vector<int> modelsShown() const
    {
        std::vector<int> on;
        for (int k = 0; k < 4; ++k) {
            if (active(kModels[k])) {
                on.push_back(k + 1);
            }
        }
        return on;
    }
    // Goes through the arrow buttons, so the shop redraws at each stop just as it does for a
    // player. The loops end when currentBus reaches the target, so character must be from 1 to 4.
    void moveTo(int character)
    {
        while (shop().currentBus < character) {
            click(kRight);
            frames(1);
        }
        while (shop().currentBus > character) {
            click(kLeft);
            frames(1);
        }
    }
};

TEST_F(ShopTest, FreshStoreOpensOnCharacterOneAndShowsTheOthersLocked)
{
    open("BusSelection");
    EXPECT_EQ(cash(), " 0");
    EXPECT_EQ(shop().currentBus, 1);
    EXPECT_EQ(modelsShown(), std::vector<int>{1});
    EXPECT_FALSE(active(kLocked));
    EXPECT_FALSE(active(kBuy));
    EXPECT_EQ(game::BusSelectionScriptNew::instanc.get(), &shop());

    const std::string prices[] = {"1000XP", "3000XP", "5000XP"};
    for (int character = 2; character <= 4; ++character) {
        moveTo(character);
        EXPECT_EQ(modelsShown(), std::vector<int>{character});
        EXPECT_TRUE(active(kLocked)) << character;
        EXPECT_TRUE(active(kBuy)) << character;
        // Character 1 has no price, so the array starts at character 2: prices[0] is "1000XP".
        EXPECT_EQ(price(), prices[character - 2]);
    }
    EXPECT_TRUE(logHas("status0"));

    moveTo(1);
    EXPECT_EQ(modelsShown(), std::vector<int>{1});
    EXPECT_FALSE(active(kLocked));
    EXPECT_FALSE(active(kBuy));
    // Returning to an unlocked character must also wipe the price that character 2 left on the
    // label.
    EXPECT_EQ(price(), "");
}

TEST_F(ShopTest, BalanceShowsWithALeadingSpaceWhenTheShopOpens)
{
    game::keys::UserCash.write(store(), 1200);
    open("BusSelection");
    EXPECT_EQ(cash(), " 1200");
}

TEST_F(ShopTest, ArrowsHideAtBothEnds)
{
    open("BusSelection");
    EXPECT_FALSE(active(kLeft));
    EXPECT_TRUE(active(kRight));
    moveTo(2);
    EXPECT_TRUE(active(kLeft));
    EXPECT_TRUE(active(kRight));
    moveTo(4);
    EXPECT_TRUE(active(kLeft));
    EXPECT_FALSE(active(kRight));
    moveTo(3);
    EXPECT_TRUE(active(kRight));
}

TEST_F(ShopTest, BuyOpensTheBuyDialogFromExactlyThePrice)
{
    struct Case {
        int cash;
        const char* opens;
        const char* staysClosed;
    };
    // Character 2 costs 1000, so these two balances lie on either side of the limit: having
    // exactly the price is enough, one less is not.
    for (const Case& c : {Case{1000, kBuyDialog, kNoCashDialog}, Case{999, kNoCashDialog, kBuyDialog}}) {
        // A new engine brings an empty store and a closed shop, so nothing carries over from the
        // case before.
        makeEngine(gameScenes());
        game::keys::UserCash.write(store(), c.cash);
        open("BusSelection");
        moveTo(2);
        click(kBuy);
        EXPECT_TRUE(active(c.opens)) << c.cash;
        EXPECT_FALSE(active(c.staysClosed)) << c.cash;
        // Both dialogs hide the same four objects, so the shop cannot be operated behind them.
        for (const char* hidden : {kBuy, kLocked, kLeft, kRight}) {
            EXPECT_FALSE(active(hidden)) << hidden << " with cash " << c.cash;
        }
    }
}

TEST_F(ShopTest, ClosingADialogBringsTheLockedButtonsBack)
{
    open("BusSelection");
    moveTo(3);
    click(kBuy);
    click("/Canvas/NotEnoughCashDialog/OkButton");
    EXPECT_FALSE(active(kNoCashDialog));
    for (const char* shown : {kBuy, kLocked, kLeft, kRight}) {
        EXPECT_TRUE(active(shown)) << shown;
    }

    // The balance changes while the shop is open, and the same button now opens the other dialog.
    // Buying therefore checks the store at the press, not the amount read on opening.
    game::keys::UserCash.write(store(), 4000);
    click(kBuy);
    click("/Canvas/BuyDialog/NoButton");
    EXPECT_FALSE(active(kBuyDialog));
    EXPECT_TRUE(active(kLocked));
    // Answering No must leave both the ownership and the money as they were.
    EXPECT_EQ(game::keys::busStatus(3).read(store()), 0);
    EXPECT_EQ(game::keys::UserCash.read(store()), 4000);
}

TEST_F(ShopTest, ConfirmingAPurchaseWritesOwnershipAndTheNewBalance)
{
    game::keys::UserCash.write(store(), 5000);
    open("BusSelection");
    moveTo(3);
    click(kBuy);
    ASSERT_TRUE(active(kBuyDialog));
    // The arrow and Buy presses have already played the sound, so the Yes press is measured as a
    // difference.
    const int before = clicks();
    click("/Canvas/BuyDialog/YesButton");
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(game::keys::busStatus(3).read(store()), 1);
    // Character 3 costs 3000, which leaves 5000 - 3000 = 2000.
    EXPECT_EQ(game::keys::UserCash.read(store()), 2000);
    EXPECT_EQ(cash(), "2000");
    EXPECT_FALSE(active(kBuyDialog));
    EXPECT_TRUE(active(kLeft));
    EXPECT_TRUE(active(kRight));
    EXPECT_FALSE(active(kLocked));
    EXPECT_FALSE(active(kBuy));
    EXPECT_EQ(price(), "3000XP") << "the price label keeps its text until the player moves on";

    // Leaving and coming back makes the shop draw character 3 again from its saved status, now 1,
    // which clears the price.
    moveTo(4);
    moveTo(3);
    EXPECT_FALSE(active(kLocked));
    EXPECT_EQ(price(), "");
}

TEST_F(ShopTest, SelectOnALockedCharacterOpensTheBuyFlowInstead)
{
    game::keys::UserCash.write(store(), 200);
    open("BusSelection");
    moveTo(2);
    const int before = clicks();
    click("/Canvas/SelectButton");
    // One press starts the sound twice: the buy flow that Select hands over to plays it again.
    EXPECT_EQ(clicks(), before + 2);
    EXPECT_TRUE(active(kNoCashDialog));
    // A locked character must not be saved as the selection, since the run levels read this key to
    // choose whom to show.
    EXPECT_FALSE(game::keys::SelectedBus.present(store()));
    EXPECT_FALSE(active("/Canvas/LoadingPanel"));
}

TEST_F(ShopTest, SelectOnAnOwnedCharacterMovesOnToLevelSelection)
{
    struct Case {
        int character;
        bool owned;
    };
    // Character 1 passes with nothing saved, while character 4 needs a status of 1 written first.
    for (const Case& c : {Case{1, false}, Case{4, true}}) {
        makeEngine(gameScenes());
        if (c.owned) {
            game::keys::busStatus(c.character).write(store(), 1);
        }
        game::keys::CurrentLevel.write(store(), 7);
        open("BusSelection");
        moveTo(c.character);
        click("/Canvas/SelectButton");
        EXPECT_EQ(game::keys::SelectedBus.read(store()), c.character);
        EXPECT_EQ(shop().currentlevel, 7);
        // The panel shows at the press itself; the scene changes in a later frame, which is why
        // the next line has to run frames.
        EXPECT_TRUE(active("/Canvas/LoadingPanel"));
        EXPECT_TRUE(runUntilScene("LevelSelection")) << "character " << c.character;
    }
}

TEST_F(ShopTest, StatusTwoChangesNothingOnScreenAndCountsAsLocked)
{
    // A status that is neither 0 nor 1 switches the model but leaves the lock, Buy button and
    // price as the previous character had them. Select still treats it as not owned.
    game::keys::busStatus(2).write(store(), 2);
    game::keys::UserCash.write(store(), 5000);
    open("BusSelection");
    moveTo(2);
    EXPECT_TRUE(logHas("status2"));
    EXPECT_EQ(modelsShown(), std::vector<int>{2});
    EXPECT_FALSE(active(kLocked)) << "character 1's lock state stays on screen";
    EXPECT_FALSE(active(kBuy));
    EXPECT_EQ(price(), "");

    click("/Canvas/SelectButton");
    // 5000 covers the price of 1000, so the buy dialog opens and not the one about missing cash.
    EXPECT_TRUE(active(kBuyDialog));
    EXPECT_FALSE(game::keys::SelectedBus.present(store()));
}

TEST_F(ShopTest, BackReturnsToBuildIndexOne)
{
    open("BusSelection");
    click("/Canvas/BackButton");
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));
    // Counted before the frame runs, because afterwards the path would find the main menu's own
    // click object with its own count.
    EXPECT_EQ(clicks(), 1);
    frames(1);
    EXPECT_EQ(engine->buildIndex(), 1);
    EXPECT_EQ(engine->sceneName(), "MainMenu");
}

TEST_F(ShopTest, RewardAddsFiveHundred)
{
    game::keys::UserCash.write(store(), 250);
    open("BusSelection");
    // Calls the operation by its registered name, and both the store and the label must show 250 +
    // 500.
    engine->callOperation(shop(), "GiveReward");
    EXPECT_EQ(game::keys::UserCash.read(store()), 750);
    EXPECT_EQ(cash(), "750");
}

} // namespace
} // namespace menus_test
