#pragma once
#include "engine/ui/PersistentCall.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace game {

// Relays its object's enabling and disabling to the scene's callbacks.
class InvokeEvents : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<InvokeEvents>& t);

    // The scene's "onEnable" and "onDisable" lists.
    std::vector<eng::PersistentCall> onEnableCalls;
    std::vector<eng::PersistentCall> onDisableCalls;

    void onEnable() override;
    void onDisable() override;
};

} // namespace game
