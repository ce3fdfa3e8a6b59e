#include "game/runlevels/SavedKeys.h"

#include "engine/core/Engine.h"

namespace game {

namespace keys {
IntKey busStatus(int character) { return IntKey("Bus" + std::to_string(character) + "Status"); }
} // namespace keys

int readSelectedCharacter(eng::Engine& engine, int characterCount)
{
    const eng::Store& store = engine.store();
    if (!keys::SelectedBus.present(store)) {
        engine.log().info("SelectedBus is not saved: showing character 1");
        return 1;
    }
    const int selected = keys::SelectedBus.read(store);
    if (selected < 1 || selected > characterCount) {
        engine.log().info("SelectedBus = " + std::to_string(selected) + " is not one of this level's characters (1 to " +
                          std::to_string(characterCount) + "): showing character 1");
        return 1;
    }
    return selected;
}

} // namespace game
