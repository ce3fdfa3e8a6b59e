/*
 * Resets a frame's item lists; camera and environment stay as set.
 */
#include "engine/render/DrawList.h"

namespace eng::gfx {

void DrawList::clear()
{
    meshes.clear();
    particles.clear();
    flares.clear();
    labels.clear();
    ui.clear();
}

} // namespace eng::gfx
