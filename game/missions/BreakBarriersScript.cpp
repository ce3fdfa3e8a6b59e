/*
 * Reacts to a hit on a barrier by handing its body to physics, tilting it and replacing its tag,
 * so a later hit on the same barrier stops at the tag check.
 */
#include "game/missions/BreakBarriersScript.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void BreakBarriersScript::onCollisionEnter(const eng::Collision& collision)
{
    eng::Object* barrier = collision.object;
    if (!barrier || !barrier->compareTag("barrier")) {
        return;
    }
    // The body reported by the collision wins; the barrier's own component is only the fallback.
    eng::Rigidbody* body = collision.rigidbody ? collision.rigidbody : barrier->getComponent<eng::Rigidbody>();
    if (!body) {
        throw eng::MissingReference("Rigidbody on the barrier " + barrier->path());
    }
    body->setKinematic(false);
    barrier->setLocalEulerAngles(eng::Vec3(330.0f, 0.0f, 0.0f));
    body->addForce(object().forward() * 0.0001f, eng::ForceMode::Force);
    barrier->setTag("Untagged");
    engine().log().info("breeeeaaaaaak");
}

} // namespace game
