/*
 * Moves a vehicle round a closed loop of waypoints in the physics step, keeping its own height
 * because only x and z are followed.
 */
#include "game/missions/TrafficCar.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace game {

void TrafficCar::reflect(eng::TypeBuilder<TrafficCar>& t)
{
    t.field("waypoints", &TrafficCar::waypoints).field("speed", &TrafficCar::speed).state("next", &TrafficCar::next_);
}

void TrafficCar::fixedUpdate()
{
    if (waypoints.empty()) {
        return;
    }
    float travel = speed * engine().deltaTime();
    eng::Vec3 at = object().position();
    // One step can pass several close waypoints, carrying the leftover distance on. The guard ends
    // it after one round, so waypoints sharing one spot can't loop forever.
    for (size_t guard = 0; guard < waypoints.size() && travel > 0.0f; ++guard) {
        const eng::Vec3 goal = waypoints[static_cast<size_t>(next_) % waypoints.size()]->position();
        const eng::Vec3 flat(goal.x - at.x, 0.0f, goal.z - at.z);
        const float left = glm::length(flat);
        if (left > 1e-4f) {
            object().setRotation(eng::lookRotation(flat / left));
        }
        if (left > travel) {
            at += flat / left * travel;
            break;
        }
        at += flat;
        travel -= left;
        next_ = (next_ + 1) % static_cast<int>(waypoints.size());
    }
    // The body is looked up again only after the object structure changes, which spares a search
    // each step.
    if (seenVersion_ != eng::Object::structureVersion()) {
        seenVersion_ = eng::Object::structureVersion();
        body_ = getComponent<eng::Rigidbody>();
    }
    if (eng::Rigidbody* body = body_) {
        body->movePosition(at);
    } else {
        object().setPosition(at);
    }
}

} // namespace game
