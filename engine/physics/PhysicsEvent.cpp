/*
 * Gives each event kind a fixed name for text output; a value outside the enum falls through to
 * "?".
 */
#include "engine/physics/PhysicsEvent.h"

namespace eng {

const char* toString(PhysicsEventKind kind)
{
    switch (kind) {
    case PhysicsEventKind::TriggerEnter: return "TriggerEnter";
    case PhysicsEventKind::TriggerStay: return "TriggerStay";
    case PhysicsEventKind::TriggerExit: return "TriggerExit";
    case PhysicsEventKind::ContactEnter: return "ContactEnter";
    }
    return "?";
}

} // namespace eng
