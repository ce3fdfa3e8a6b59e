/*
 * Checks the typed keys of the saved store: how a character's status key is named, which default a
 * read gives, and that a value keeps its type.
 */
#include "game/runlevels/GameFixture.h"

#include "game/runlevels/SavedKeys.h"

namespace game_testing {
namespace {

class SavedKeysTest : public GameTest {};

TEST_F(SavedKeysTest, ACharacterStatusKeyJoinsBusTheNumberAndStatus)
{
    struct Case {
        int character;
        const char* key;
    };
    // 12 shows that a number of two digits is joined whole.
    const Case cases[] = {{2, "Bus2Status"}, {3, "Bus3Status"}, {4, "Bus4Status"}, {12, "Bus12Status"}};
    for (const Case& c : cases) {
        EXPECT_EQ(game::keys::busStatus(c.character).name(), c.key);
    }
    EXPECT_EQ(game::keys::busStatus(3).name(), game::keys::Bus3Status.name());
}

TEST_F(SavedKeysTest, KeysReadTheirDefaultWhenAbsentAndKeepTheirType)
{
    EXPECT_EQ(game::keys::totalLevels.read(store(), 1), 1);
    // Without an explicit default an absent int key reads as 0, and reading doesn't create it.
    EXPECT_EQ(game::keys::UserCash.read(store()), 0);
    EXPECT_FALSE(game::keys::UserCash.present(store()));
    game::keys::UserCash.write(store(), 700);
    EXPECT_EQ(store().getInt(game::keys::UserCash), 700);
    // The stored 700 wins over the default 5.
    EXPECT_EQ(game::keys::UserCash.read(store(), 5), 700);

    game::keys::BusSpeed.write(store(), -3.5f);
    EXPECT_EQ(game::keys::BusSpeed.read(store()), -3.5f);
    // Asking for an int where a float is stored gives the fallback 9, not a truncated -3.
    EXPECT_EQ(store().getInt(game::keys::BusSpeed, 9), 9);
}

} // namespace
} // namespace game_testing
