/*
 * Finds one scene object by name at start and activates it through a labelled reference.
 */
#include "game/runlevels/test.h"

#include "engine/core/Engine.h"

namespace game {

void test::reflect(eng::TypeBuilder<test>&) {}

void test::start()
{
    eng::Ref<eng::Object> lifes(engine().find("Lifes"));
    lifes.setFieldName("Lifes (scene object)");
    lifes->setActive(true);
}

} // namespace game
