#pragma once
#include "engine/input/Key.h"

#include <optional>
#include <string>

namespace app {

// The key the game knows for a browser key event's `code` ("KeyW", "ArrowLeft", "Escape", ...).
std::optional<eng::Key> keyForCode(const std::string& code);

} // namespace app
