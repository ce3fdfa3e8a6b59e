#pragma once
#include <string>

namespace eng {
class Collider;
}

namespace game {

// Whether the first collider on the entering collider's object or its children carries the tag.
bool firstColliderTagged(const eng::Collider& other, const std::string& tag);

} // namespace game
