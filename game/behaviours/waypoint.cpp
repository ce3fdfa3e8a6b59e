/*
 * Moves an object between waypoints picked at random, one step per frame, keeping the index of the
 * current goal between frames.
 */
#include "game/behaviours/waypoint.h"

#include "engine/core/Engine.h"

namespace game {

void waypoint::reflect(eng::TypeBuilder<waypoint>& t)
{
    t.field("waypoints", &waypoint::waypoints).field("speed", &waypoint::speed).state("current", &waypoint::current);
}

int waypoint::pickNext()
{
    const int count = static_cast<int>(waypoints.size());
    if (count < 2) {
        return 0;
    }
    // Draws from one slot fewer than there are waypoints and shifts past the current one: with 4
    // waypoints and current 1, draws 0, 1 and 2 become 0, 2 and 3.
    const int next = engine().randomRange(0, count - 1);
    return next >= current ? next + 1 : next;
}

void waypoint::update()
{
    if (waypoints.empty()) {
        return;
    }
    if (current < 0 || current >= static_cast<int>(waypoints.size())) {
        current = 0;
    }
    eng::Object& self = transform();
    const eng::Vec3 goal = waypoints[static_cast<size_t>(current)]->position();
    const eng::Vec3 toGoal = goal - self.position();
    const float left = glm::length(toGoal);
    const float step = static_cast<float>(speed) * engine().deltaTime();
    // Landing exactly on the goal prevents overshoot, and at zero distance it returns before the
    // division below.
    if (left <= step) {
        self.setPosition(goal);
        current = pickNext();
        return;
    }
    const eng::Vec3 heading = toGoal / left;
    self.setPosition(self.position() + heading * step);
    // Height is dropped to keep the object upright; a purely vertical move has no facing, so the
    // old rotation stays.
    if (heading.x != 0.0f || heading.z != 0.0f) {
        self.setRotation(eng::lookRotation(eng::Vec3(heading.x, 0.0f, heading.z)));
    }
}

} // namespace game
