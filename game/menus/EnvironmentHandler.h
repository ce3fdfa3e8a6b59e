#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The environment selection screen: picks the environment, then goes on to the character shop.
class EnvironmentHandler : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<EnvironmentHandler>& t);

    void BackButtonClicked();
    void EnvironmentButtonClicked(int index);
};

} // namespace game
