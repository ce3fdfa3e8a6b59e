/*
 * Filters trigger contacts by tag, then hands a football's body over to the physics simulation.
 */
#include "game/behaviours/items.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void items::reflect(eng::TypeBuilder<items>&) {}

void items::onTriggerEnter(eng::Collider& other)
{
    if (!other.object().compareTag("football")) {
        return;
    }
    engine().log().info("Football");
    // A tagged object without a rigid body is logged but otherwise left alone.
    if (eng::Rigidbody* body = other.object().getComponent<eng::Rigidbody>()) {
        body->setKinematic(false);
    }
}

} // namespace game
