#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class MeshRenderer;
}

namespace game {

// Scrolls the texture of a path guide along its u axis: the offset is the scaled game time times
// `scrollSpeed`, so it holds while the game is stopped.
class Arrow : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Arrow>& t);

    eng::Ref<eng::Object> quad;
    float scrollSpeed = -0.5f;

    void start() override;
    void update() override;

private:
    eng::Ref<eng::MeshRenderer> quadRenderer;
};

} // namespace game
