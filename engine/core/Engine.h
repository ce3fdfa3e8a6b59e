#pragma once
// The host's header is engine/scene/Engine.h; the services and the game include it by this path.
#include "engine/scene/Engine.h"
