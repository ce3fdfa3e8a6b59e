/*
 * Supports the saved keys with number handling that cannot wrap, names for numbered characters,
 * and a checked read of the selected character.
 */
#include "game/runlevels/SavedKeys.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <limits>

namespace game {

namespace keys {
IntKey busStatus(int character) { return IntKey("Bus" + std::to_string(character) + "Status"); }
} // namespace keys

int saturatingAdd(int a, int b)
{
    // Widening one operand first makes the addition 64-bit; two ints would overflow before the
    // clamp could act.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int saturatingMultiply(int a, int b)
{
    // 500 × 5,000,000 is 2,500,000,000, which fits here and is then held at 2,147,483,647.
    const long long product = static_cast<long long>(a) * b;
    return static_cast<int>(std::clamp<long long>(product, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int savedSum(eng::Engine& engine, const IntKey& key, int a, int b)
{
    const int sum = saturatingAdd(a, b);
    // Repeating the sum in 64 bits shows whether it was held. The caller still has to write the
    // result.
    if (static_cast<long long>(sum) != static_cast<long long>(a) + b) {
        engine.log().error(key.name() + ": " + std::to_string(a) + " + " + std::to_string(b)
                           + " is past the int range; kept at " + std::to_string(sum));
    }
    return sum;
}

int readSelectedCharacter(eng::Engine& engine, int characterCount)
{
    const eng::Store& store = engine.store();
    if (!keys::SelectedBus.present(store)) {
        engine.log().info("SelectedBus is not saved: showing character 1");
        return 1;
    }
    const int selected = keys::SelectedBus.read(store);
    // With four characters, a saved 0 or 5 falls back to 1.
    if (selected < 1 || selected > characterCount) {
        engine.log().info("SelectedBus = " + std::to_string(selected) + " is not one of this level's characters (1 to " +
                          std::to_string(characterCount) + "): showing character 1");
        return 1;
    }
    return selected;
}

} // namespace game
