/*
 * Exposes the target object and the click handler to the scene by name.
 */
#include "game/behaviours/TestScript.h"

namespace game {

void TestScript::reflect(eng::TypeBuilder<TestScript>& t)
{
    t.field("path", &TestScript::path).op("buttonClicked", &TestScript::buttonClicked);
}

} // namespace game
