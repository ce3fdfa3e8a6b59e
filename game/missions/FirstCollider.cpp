/*
 * Searches from the entering object downwards and compares the tag of one collider only; finding
 * none gives false.
 */
#include "game/missions/FirstCollider.h"

#include "engine/physics/Collider.h"

namespace game {

bool firstColliderTagged(const eng::Collider& other, const std::string& tag)
{
    const eng::Collider* first = other.object().getComponentInChildren<eng::Collider>(true);
    return first && first->object().compareTag(tag);
}

} // namespace game
