/*
 * Finds the quad's renderer once at start, then sets its texture offset every frame.
 */
#include "game/behaviours/Arrow.h"

#include "engine/core/Engine.h"
#include "engine/visual/MeshRenderer.h"

namespace game {

void Arrow::reflect(eng::TypeBuilder<Arrow>& t)
{
    t.field("quad", &Arrow::quad).field("scrollSpeed", &Arrow::scrollSpeed).state("quadRenderer", &Arrow::quadRenderer);
}

void Arrow::start() { quadRenderer.set(quad->getComponent<eng::MeshRenderer>()); }

void Arrow::update()
{
    // Taken from total time, not summed per frame, so no error builds up: 4 seconds at -0.5 gives
    // -2.
    const float t = static_cast<float>(engine().clock().time);
    quadRenderer->setTextureOffset(eng::Vec2(t * scrollSpeed, 0.0f));
}

} // namespace game
