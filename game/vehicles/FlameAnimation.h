#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"

namespace game {

// Flickers a flame picture: hidden for one beat, then its four frames one beat each, over and over.
class FlameAnimation : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<FlameAnimation>& t);

    eng::SpriteRef flame1;
    eng::SpriteRef flame2;
    eng::SpriteRef flame3;
    eng::SpriteRef flame4;
    eng::Ref<eng::Image> Flame;

    void start() override;

private:
    eng::Routine flicker();

    float time = 0.0f;
};

} // namespace game
