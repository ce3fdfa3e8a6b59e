#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The scrolling level selection screen: the level picked goes on to environment selection.
class LevelSelectionScriptScroll : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<LevelSelectionScriptScroll>& t);

    void start() override;

    void LevelButtonClicked(int level);
    void BackButtonClicked();
};

} // namespace game
